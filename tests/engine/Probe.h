#pragma once
// A component that writes every lifecycle callback it receives to a shared journal.
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"

namespace enginetest {

using Journal = std::vector<std::string>;

class Probe : public engine::Component
{
public:
    explicit Probe(Journal* journal = nullptr) : journal(journal) {}
    Journal* journal;
    std::string label; // read from scene settings

    void note(const std::string& what)
    {
        if (journal)
            journal->push_back((label.empty() ? name() : label) + ":" + what);
    }
    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    void Update() override { note("Update"); }
    void LateUpdate() override { note("LateUpdate"); }
    void OnDisable() override { note(IsAlive() ? "OnDisable" : "OnDisable(dead)"); }
    void OnDestroy() override { note(IsAlive() ? "OnDestroy" : "OnDestroy(dead)"); }
};

} // namespace enginetest
