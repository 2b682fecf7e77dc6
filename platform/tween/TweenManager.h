#pragma once
// The tween manager of one engine (see Tween.h for the behaviour). Tweens live in a pool of
// nodes with stable addresses (callbacks may make tweens while a node's callback runs); a
// node's slot is reused only after every call in progress has returned, and its generation
// changes then, so old handles turn inert. Tweens of one target are linked in a list found
// through an open-addressing table, so killing by target costs only that target's tweens.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tween/Tween.h"

namespace engine {

class Object;

class TweenManager
{
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    static TweenManager& Current(); // the current engine's
    // The live manager of a handle, or null.
    static TweenManager* Of(const Tween& t);

    Tween MakeTweener(int dims);
    Tween MakeSequence();

    // Handle operations (the handle's manager is this one).
    bool IsActive(const Tween& t) const;
    bool IsSequence(const Tween& t) const;
    void SetEase(const Tween& t, Ease e);
    void SetLoops(const Tween& t, int loops, LoopType type);
    void SetIndependent(const Tween& t, bool on);
    void SetManual(const Tween& t, bool on);
    void SetTarget(const Tween& t, const std::shared_ptr<Object>& target);
    void SetCallback(const Tween& t, int which, std::function<void()> fn); // 0 start 1 update 2 complete
    void Append(const Tween& seq, const Tween& t);
    void AppendInterval(const Tween& seq, float seconds);
    void AppendCallback(const Tween& seq, std::function<void()> fn);
    void Kill(const Tween& t, bool complete);

    // Tweener setup, right after MakeTweener.
    void SetAccessors(const Tween& t, std::function<void(float*)> get,
        std::function<void(const float*)> set, const float to[4], float duration);
    void SetFloatAccessors(const Tween& t, std::function<float()> get,
        std::function<void(float)> set, float to, float duration);
    void SetProperty(const Tween& t, const std::shared_ptr<Object>& target,
        const TweenProperty& property, int key, const float to[4], float duration);

    int KillTarget(const Object* target, bool complete);
    void Update(bool manual, float dt, float unscaledDt);
    int ActiveCount() const;

private:
    static constexpr uint32_t kNil = 0xffffffffu;
    // Shared, so a callback may replace itself while it runs.
    using Hook = std::shared_ptr<const std::function<void()>>;
    enum class State : uint8_t { Free, Waiting, Playing, Dead };
    bool m_activeDirty = false; // a top-level tween died or went into a sequence
    struct Element
    {
        enum Kind : uint8_t { Child, Interval, Callback } kind = Child;
        bool done = false;
        uint32_t child = kNil;
        uint32_t childGen = 0;
        double start = 0, end = 0;
        Hook callback;
    };
    // Hot fields first: a frame's step of a running float tweener reads the first two cache
    // lines only.
    struct Node
    {
        uint32_t generation = 1;
        State state = State::Free;
        bool sequence = false;
        bool nested = false;
        bool independent = false;
        bool manual = false;
        bool started = false;
        bool completing = false;
        bool rotation = false;
        bool hasOnUpdate = false;
        uint8_t dims = 1;
        LoopType loopType = LoopType::Restart; // stored in a byte
        Ease ease = Ease::Default;             // stored in a byte
        int loop = 0;          // loops finished
        uint32_t bornTick = 0; // the update it was made in (0: outside any)
        double duration = 0;   // one loop
        double pos = 0;        // time into the current loop
        double inverse = 0;    // 1 / duration, or 0
        // Target (weak: the tween never keeps it alive) and its list of tweens.
        Object* target = nullptr;
        float from[4] = {0, 0, 0, 0};
        float to[4] = {0, 0, 0, 0};
        // A getter and a setter (floats have their own, called directly), or a property.
        std::function<void(float)> setFloat;
        std::function<void(const float*)> set;
        const TweenProperty* property = nullptr;
        int key = 0;
        int loops = 1;
        int outerLoops = 0; // loops of the incremental sequence around it, finished
        Hook onUpdate;
        // Cold fields.
        std::weak_ptr<Object> targetWeak;
        uint32_t targetPrev = kNil, targetNext = kNil;
        uint32_t parent = kNil;
        std::function<float()> getFloat;
        std::function<void(float*)> get;
        Hook onStart, onComplete;
        std::vector<Element> elements;
    };

    Node& N(uint32_t i) { return m_chunks[i >> kChunkShift][i & (kChunkSize - 1)]; }
    const Node& N(uint32_t i) const { return m_chunks[i >> kChunkShift][i & (kChunkSize - 1)]; }
    Node* Live(const Tween& t); // null when dead or another manager's
    const Node* Live(const Tween& t) const;
    bool Gone(uint32_t i, uint32_t gen) const
    {
        const Node& n = N(i);
        return n.generation != gen || n.state == State::Dead || n.state == State::Free;
    }
    uint32_t Alloc();
    Tween HandleOf(uint32_t i) const;
    void KillNode(uint32_t i);
    void CompleteNode(uint32_t i);
    void Flush(); // frees dead nodes once no call is in progress
    uint32_t TopOf(uint32_t i) const;
    void Fail(uint32_t top, uint32_t gen); // logs the exception in flight, kills `top`

    bool TargetDead(const Node& n) const;
    void LinkTarget(uint32_t i);
    void UnlinkTarget(uint32_t i);

    void Start(uint32_t i);
    void Advance(uint32_t i, double dt);
    void AdvanceTweener(uint32_t i, double dt);
    void AdvanceSequence(uint32_t i, double dt);
    void Finish(uint32_t i);
    int EffectiveLoops(const Node& n) const { return n.loops < 0 ? 1 : (n.loops < 1 ? 1 : n.loops); }
    double FullLength(const Node& n) const { return n.duration * EffectiveLoops(n); }
    // Writes the value at `t` (0..1) of loop `loop`, then runs OnUpdate.
    void WriteAt(uint32_t i, int loop, double t);
    // The value at `t` of loop `loop` into v (WriteAt without the write).
    void ValueAt(const Node& n, int loop, double t, float v[4]) const;
    // A running tweener that stays inside its loop this update: one write, no loop change.
    bool FastStep(uint32_t i, Node& n, double dt);
    // The same by time into its whole run; `atEnd`: its final state.
    void WriteLocal(uint32_t i, double local, bool atEnd);
    bool AllDone(const Node& s) const;
    void Forward(uint32_t seq, double to);
    void Backward(uint32_t seq, double to);
    void NextLoop(uint32_t seq);
    void FinalState(uint32_t seq);
    bool Fire(uint32_t i, const Hook& fn); // false when `i` died

    // Open-addressing table: target -> first node of its list.
    struct Slot
    {
        const Object* key = nullptr;
        uint32_t head = kNil;
    };
    uint32_t* FindHead(const Object* key);
    uint32_t& InsertHead(const Object* key);
    void EraseHead(const Object* key);

    static constexpr uint32_t kChunkShift = 8;
    static constexpr uint32_t kChunkSize = 1u << kChunkShift;
    std::vector<std::unique_ptr<Node[]>> m_chunks;
    uint32_t m_count = 0; // nodes made so far (slots in use or free)
    std::vector<uint32_t> m_free;
    std::vector<uint32_t> m_dead; // waiting for Flush
    struct Entry
    {
        Node* node; // stable: nodes never move
        uint32_t index, generation;
    };
    std::vector<Entry> m_active; // top-level tweens in creation order
    std::vector<Slot> m_slots;
    size_t m_slotsUsed = 0;
    int m_depth = 0;
    uint32_t m_tick = 0;
    bool m_inUpdate = false;
    uint32_t m_serial;
    uint64_t m_hook = 0;
    class Engine* m_engine = nullptr;
    struct Depth;
};

} // namespace engine
