#pragma once
// Copies of scene objects: Instantiate copies an object (or a component's object) with its
// whole tree; each component type supplies its copy (Component::Clone) and re-points the
// references it holds into the copied tree (Component::RemapReferences). Copies start
// inactive while they are built, so every Awake sees a complete tree, then take the
// original's active flags. Main thread only.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/GameObject.h"

namespace engine {

// Originals of the copied tree (objects, transforms, components) to their copies.
class CopyMap
{
public:
    // The copy of `original` when it was part of the copied tree; else `original` itself.
    template <typename T>
    std::shared_ptr<T> operator()(const std::shared_ptr<T>& original) const
    {
        if (auto* copy = find(original.get()))
            if (auto t = std::dynamic_pointer_cast<T>(copy->shared_from_this()))
                return t;
        return original;
    }
    template <typename T>
    T* operator()(T* original) const
    {
        if (auto* copy = find(original))
            if (auto* t = dynamic_cast<T*>(copy))
                return t;
        return original;
    }
    Object* find(const Object* original) const
    {
        auto it = m_map.find(original);
        return it == m_map.end() ? nullptr : it->second.get();
    }
    void add(const Object* original, std::shared_ptr<Object> copy) { m_map[original] = std::move(copy); }

private:
    std::unordered_map<const Object*, std::shared_ptr<Object>> m_map;
};

// Copies a scene object or a component (its object is copied; the component's copy is
// returned). The copy is a root, or a child of `parent`: with worldPositionStays it keeps
// the original's world position, rotation and scale, else its local values. Throws
// std::invalid_argument for null, destroyed or non-scene originals.
std::shared_ptr<Object> Instantiate(
    const std::shared_ptr<Object>& original, Transform* parent = nullptr, bool worldPositionStays = false);

template <typename T>
std::shared_ptr<T> Instantiate(
    const std::shared_ptr<T>& original, Transform* parent = nullptr, bool worldPositionStays = false)
{
    return std::dynamic_pointer_cast<T>(
        Instantiate(std::static_pointer_cast<Object>(original), parent, worldPositionStays));
}

// `count` copies made on the next frame (before its fixed steps), held by the operation.
// A original destroyed by then, or a destroyed parent, gives no copies.
class InstantiateOperation : public AsyncOperation
{
public:
    const std::vector<std::shared_ptr<Object>>& Result() const { return m_result; }

private:
    friend std::shared_ptr<InstantiateOperation> InstantiateAsync(
        const std::shared_ptr<Object>&, int, Transform*);
    std::vector<std::shared_ptr<Object>> m_result;
};

// Throws std::invalid_argument for a null or destroyed original or a negative count.
std::shared_ptr<InstantiateOperation> InstantiateAsync(
    const std::shared_ptr<Object>& original, int count, Transform* parent = nullptr);

} // namespace engine
