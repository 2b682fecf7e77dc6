#pragma once
// A pass's command buffer kept from one camera frame to the next while what its commands
// were recorded from stays the same (the blur passes record well over a hundred blits a
// frame, and recording them again costs more than running them). The key holds everything
// the recording reads; the buffer keeps the textures and the material its commands name
// alive, so a pointer in the key cannot come back as another object. Main thread only.
#include <memory>
#include <string>

#include "render/CommandBuffer.h"

namespace tessary {

// A target as a key: what a recorded command takes from its identifier.
struct TargetKey
{
    engine::TargetRef::Kind kind = engine::TargetRef::Kind::None;
    int id = 0;
    const engine::RenderTexture* texture = nullptr;
    uint32_t generation = 0;

    TargetKey() = default;
    explicit TargetKey(const engine::RenderTargetIdentifier& t)
        : kind(t.kind), id(t.id), texture(t.texture.texture.get()), generation(t.texture.generation)
    {
    }
    friend bool operator==(const TargetKey&, const TargetKey&) = default;
};

template <class Key>
class KeptCommands
{
public:
    explicit KeptCommands(std::string name) : m_name(std::move(name)) {}

    // The buffer recorded for `key`; `record(buffer)` re-records it when the key differs.
    template <class Record>
    engine::CommandBuffer& For(const Key& key, Record&& record)
    {
        if (!m_buffer)
            m_buffer = std::make_unique<engine::CommandBuffer>(m_name);
        if (!m_valid || !(m_key == key))
        {
            m_valid = false;
            m_buffer->Clear();
            record(*m_buffer);
            m_key = key;
            m_valid = true;
        }
        return *m_buffer;
    }
    // Forgets the commands and lets go of what they name.
    void Drop()
    {
        m_valid = false;
        if (m_buffer)
            m_buffer->Clear();
    }

private:
    std::string m_name;
    std::unique_ptr<engine::CommandBuffer> m_buffer;
    Key m_key{};
    bool m_valid = false;
};

} // namespace tessary
