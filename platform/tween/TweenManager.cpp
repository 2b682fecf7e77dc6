/*
 * Keeps the tweens and sequences of one engine as pooled nodes and plays them. The engine's tween
 * phase calls Update, which walks the active list and moves each top-level node by FastStep or,
 * failing that, by Advance; a sequence then places its children on its own timeline through
 * WriteLocal. Killing only marks a node and queues it; Flush recycles it once no Depth guard is
 * open, so node references stay usable across callbacks. Getters, setters and callbacks may kill
 * anything, so code that goes on after running one first asks Gone with the generation it noted
 * before.
 */
#include "tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"

namespace engine {

namespace {

// Live managers by serial (one per engine; engines nest, so there are few).
std::vector<std::pair<uint32_t, TweenManager*>>& Managers()
{
    static std::vector<std::pair<uint32_t, TweenManager*>> list;
    return list;
}
// Raised before use, so the first manager gets 1 and 0 stays free for default handles, which
// belong to no manager.
uint32_t g_nextSerial = 0;

// An update runs at most this many loops of one tween, so a tiny duration cannot hang it.
constexpr int kMaxLoopsPerUpdate = 10000;

double Length(float seconds) { return seconds > 0 ? double(seconds) : 0.0; } // NaN -> 0

// Mixes the high bits of the address into the low ones, because the table keeps only the low bits
// and those of aligned addresses are much alike.
size_t Hash(const Object* p)
{
    auto x = uint64_t(reinterpret_cast<uintptr_t>(p));
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return size_t(x);
}

// Spherical interpolation of unit quaternions (x, y, z, w); t may leave [0, 1] (overshooting
// eases), the formula extends the arc.
void Slerp(const float a[4], const float b[4], float t, float out[4])
{
    double dot = double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2] + double(a[3]) * b[3];
    // For nearly equal rotations sin(theta) comes close to 0 and the division below would lose its
    // precision, so a straight blend, scaled back to unit length, takes its place.
    if (dot > 0.9995)
    {
        double len = 0;
        double v[4];
        for (int k = 0; k < 4; ++k)
        {
            v[k] = a[k] + (b[k] - a[k]) * double(t);
            len += v[k] * v[k];
        }
        len = len > 0 ? std::sqrt(len) : 1;
        for (int k = 0; k < 4; ++k)
            out[k] = float(v[k] / len);
        return;
    }
    // Rounding can push the dot product of opposite quaternions just below -1, where acos would
    // return NaN.
    dot = std::clamp(dot, -1.0, 1.0);
    double theta = std::acos(dot);
    double s = std::sin(theta);
    double wa = std::sin((1 - double(t)) * theta) / s;
    double wb = std::sin(double(t) * theta) / s;
    for (int k = 0; k < 4; ++k)
        out[k] = float(wa * a[k] + wb * b[k]);
}

} // namespace

// Counts the manager's running operations. The outermost one to end, by return or by exception,
// recycles the nodes killed meanwhile; until then their slots are not reused.
struct TweenManager::Depth
{
    TweenManager& m;
    explicit Depth(TweenManager& mm) : m(mm) { ++m.m_depth; }
    ~Depth()
    {
        if (--m.m_depth == 0)
            m.Flush();
    }
};

TweenManager::TweenManager() : m_serial(++g_nextSerial)
{
    m_engine = &Engine::Current();
    Managers().emplace_back(m_serial, this);
    m_hook = m_engine->tweenPhase.Add(
        [this] { Update(false, Time::deltaTime(), Time::unscaledDeltaTime()); });
}

TweenManager::~TweenManager()
{
    m_engine->tweenPhase.Remove(m_hook);
    // From here on Of finds no manager for this serial, which turns every handle still held into
    // one that does nothing.
    std::erase_if(Managers(), [this](auto& p) { return p.second == this; });
}

TweenManager& TweenManager::Current()
{
    // The live managers are few; scanning them is cheaper than the engine's type lookup.
    Engine* e = &Engine::Current();
    for (auto& [serial, m] : Managers())
        if (m->m_engine == e)
            return *m;
    return e->LayerState<TweenManager>();
}

// Handles name their manager by serial instead of by pointer, so a handle that outlives the
// manager gets null here and not a dangling address.
TweenManager* TweenManager::Of(const Tween& t)
{
    if (t.m_manager == 0)
        return nullptr;
    for (auto& [serial, m] : Managers())
        if (serial == t.m_manager)
            return m;
    return nullptr;
}

// ---- pool

uint32_t TweenManager::Alloc()
{
    uint32_t i;
    if (!m_free.empty())
    {
        i = m_free.back();
        m_free.pop_back();
    }
    else
    {
        // A new chunk is due whenever the count reaches a multiple of kChunkSize, which the mask
        // requires to be a power of two. Chunks do not move when the pool grows, so Node
        // references and the pointers in the active list stay valid.
        if ((m_count & (kChunkSize - 1)) == 0)
            m_chunks.push_back(std::make_unique<Node[]>(kChunkSize));
        i = m_count++;
    }
    Node& n = N(i);
    n.state = State::Waiting;
    // A node made inside an update carries that update's tick, and Update passes over such nodes.
    // 0 matches no tick, so other nodes play at the next update.
    n.bornTick = m_inUpdate ? m_tick : 0;
    return i;
}

Tween TweenManager::HandleOf(uint32_t i) const
{
    Tween t;
    t.m_manager = m_serial;
    t.m_index = i;
    t.m_generation = N(i).generation;
    return t;
}

TweenManager::Node* TweenManager::Live(const Tween& t)
{
    // The manager and the index range are checked first, since the generation can only be compared
    // for a node this pool has.
    if (t.m_manager != m_serial || t.m_index >= m_count)
        return nullptr;
    return Gone(t.m_index, t.m_generation) ? nullptr : &N(t.m_index);
}

const TweenManager::Node* TweenManager::Live(const Tween& t) const
{
    return const_cast<TweenManager*>(this)->Live(t);
}

void TweenManager::Flush()
{
    while (!m_dead.empty())
    {
        uint32_t i = m_dead.back();
        // The entry leaves the queue before its node is reset: releasing callbacks can run
        // destructors that kill more tweens and so enter Flush again.
        m_dead.pop_back();
        Node& n = N(i);
        // Raising the generation makes all old handles to this slot stale. After a wrap 0 is
        // skipped, as it is the generation of a default handle.
        uint32_t gen = n.generation + 1;
        if (gen == 0)
            gen = 1;
        // The element vector is taken out and put back emptied, so a later sequence in this slot
        // can reuse its storage.
        auto elements = std::move(n.elements);
        elements.clear();
        n = Node{}; // releases the callbacks (script functions among them)
        n.generation = gen;
        n.elements = std::move(elements);
        m_free.push_back(i);
    }
}

// Marks the node dead first, which makes a second kill return at once, then takes it off its
// target's list and kills the children of a sequence. A child killed alone leaves its sequence
// playing.
void TweenManager::KillNode(uint32_t i)
{
    Node& n = N(i);
    if (n.state == State::Dead || n.state == State::Free)
        return;
    n.state = State::Dead;
    if (!n.nested)
        m_activeDirty = true;
    UnlinkTarget(i);
    if (n.sequence)
        for (auto& el : n.elements)
            if (el.kind == Element::Child && !Gone(el.child, el.childGen))
                KillNode(el.child);
    m_dead.push_back(i);
    // With no guard open nothing is using the node, so its callbacks are released immediately.
    if (m_depth == 0)
        Flush();
}

uint32_t TweenManager::TopOf(uint32_t i) const
{
    while (N(i).nested && N(i).parent != kNil)
        i = N(i).parent;
    return i;
}

// Has to be called from a catch block, because it reads the exception in flight. The top node may
// have been killed before the throw, hence the generation check.
void TweenManager::Fail(uint32_t top, uint32_t gen)
{
    const std::string message = CurrentExceptionMessage();
    Debug::LogException(message, "in a tween's callback, getter or setter");
    if (!Gone(top, gen))
        KillNode(top);
}

// ---- targets

bool TweenManager::TargetDead(const Node& n) const
{
    // The weak pointer is asked first, so a freed target is not dereferenced. A tween without a
    // target does not die this way.
    return n.target && (n.targetWeak.expired() || !n.target->IsAlive());
}

// Linear probing from the key's home slot. The search ends because InsertHead keeps at least half
// of the slots empty. The mask works since table sizes are powers of two: 64, then doubled.
uint32_t* TweenManager::FindHead(const Object* key)
{
    if (m_slots.empty())
        return nullptr;
    size_t mask = m_slots.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask)
    {
        if (!m_slots[i].key)
            return nullptr;
        if (m_slots[i].key == key)
            return &m_slots[i].head;
    }
}

// The returned reference holds only until the table next grows or an entry is erased. Growth comes
// when the table would be more than half full: with 64 slots, the 33rd key gives 66 > 64 and the
// size becomes 128.
uint32_t& TweenManager::InsertHead(const Object* key)
{
    if ((m_slotsUsed + 1) * 2 > m_slots.size())
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(std::max<size_t>(64, old.size() * 2), Slot{});
        m_slotsUsed = 0;
        for (auto& s : old)
            if (s.key)
                InsertHead(s.key) = s.head;
    }
    size_t mask = m_slots.size() - 1;
    size_t i = Hash(key) & mask;
    while (m_slots[i].key && m_slots[i].key != key)
        i = (i + 1) & mask;
    if (!m_slots[i].key)
    {
        m_slots[i].key = key;
        m_slots[i].head = kNil;
        ++m_slotsUsed;
    }
    return m_slots[i].head;
}

void TweenManager::EraseHead(const Object* key)
{
    if (m_slots.empty())
        return;
    size_t mask = m_slots.size() - 1;
    size_t i = Hash(key) & mask;
    while (m_slots[i].key != key)
    {
        if (!m_slots[i].key)
            return;
        i = (i + 1) & mask;
    }
    // Backward-shift deletion keeps every probe chain unbroken without tombstones.
    m_slots[i] = Slot{};
    --m_slotsUsed;
    for (size_t j = (i + 1) & mask; m_slots[j].key; j = (j + 1) & mask)
    {
        size_t home = Hash(m_slots[j].key) & mask;
        // An entry stays if its home lies after the hole and up to its own slot, counted around
        // the end. With the hole at 5 and the entry at 7, home 6 stays and home 5 moves into the
        // hole. With the hole at 62 and the entry at 1, homes 63, 0 and 1 stay.
        bool stays = (i <= j) ? (home > i && home <= j) : (home > i || home <= j);
        if (stays)
            continue;
        m_slots[i] = m_slots[j];
        m_slots[j] = Slot{};
        i = j;
    }
}

// Tweens of one target form a list in creation order: the table holds its first node, and
// the first node's targetPrev holds the last one.
void TweenManager::LinkTarget(uint32_t i)
{
    Node& n = N(i);
    uint32_t& head = InsertHead(n.target);
    n.targetNext = kNil;
    if (head == kNil)
    {
        head = i;
        n.targetPrev = i;
        return;
    }
    // The last node is reached through the first one's targetPrev, so adding needs no walk however
    // long the list is.
    Node& first = N(head);
    uint32_t last = first.targetPrev;
    N(last).targetNext = i;
    n.targetPrev = last;
    first.targetPrev = i;
}

// Uses the target's address only as a key, so it also works after the target was destroyed.
void TweenManager::UnlinkTarget(uint32_t i)
{
    Node& n = N(i);
    if (!n.target)
        return;
    uint32_t* head = FindHead(n.target);
    if (!head)
        return;
    if (*head == i)
    {
        if (n.targetNext == kNil)
            EraseHead(n.target);
        else
        {
            N(n.targetNext).targetPrev = n.targetPrev; // the last one
            *head = n.targetNext;
        }
    }
    else
    {
        // For any node but the first, targetPrev is a true predecessor. If the last node leaves,
        // the first one's targetPrev must step back to the node before it.
        N(n.targetPrev).targetNext = n.targetNext;
        if (n.targetNext != kNil)
            N(n.targetNext).targetPrev = n.targetPrev;
        else
            N(*head).targetPrev = n.targetPrev;
    }
    n.targetPrev = n.targetNext = kNil;
}

// ---- making

Tween TweenManager::MakeTweener(int dims)
{
    // Before the list would have to grow, stale entries are dropped, so making and killing tweens
    // between updates does not enlarge it without need. During an update this is barred, because
    // Update walks the list by index.
    if (!m_inUpdate && m_activeDirty && m_active.size() == m_active.capacity())
        std::erase_if(m_active, [this](Entry e) { return Gone(e.index, e.generation) || N(e.index).nested; });
    uint32_t i = Alloc();
    N(i).dims = uint8_t(std::clamp(dims, 1, 4));
    m_active.push_back({&N(i), i, N(i).generation});
    return HandleOf(i);
}

Tween TweenManager::MakeSequence()
{
    Tween t = MakeTweener(1);
    N(t.m_index).sequence = true;
    return t;
}

void TweenManager::SetAccessors(const Tween& t, std::function<void(float*)> get,
    std::function<void(const float*)> set, const float to[4], float duration)
{
    Node* n = Live(t);
    if (!n)
        return;
    n->get = std::move(get);
    n->set = std::move(set);
    std::copy(to, to + 4, n->to);
    // A length of 0 gets the inverse 0 to avoid a division by zero. FastStep, which multiplies by
    // it, turns such tweens away.
    n->duration = Length(duration);
    n->inverse = n->duration > 0 ? 1 / n->duration : 0;
}

void TweenManager::SetFloatAccessors(const Tween& t, std::function<float()> get,
    std::function<void(float)> set, float to, float duration)
{
    Node* n = Live(t);
    if (!n)
        return;
    // The float pair is stored unwrapped, which lets FastStep call the setter directly instead of
    // through an array adapter.
    n->getFloat = std::move(get);
    n->setFloat = std::move(set);
    n->to[0] = to;
    n->duration = Length(duration);
    n->inverse = n->duration > 0 ? 1 / n->duration : 0;
}

void TweenManager::SetProperty(const Tween& t, const std::shared_ptr<Object>& target,
    const TweenProperty& property, int key, const float to[4], float duration)
{
    Node* n = Live(t);
    if (!n)
        return;
    n->property = &property;
    n->key = key;
    n->rotation = property.rotation;
    std::copy(to, to + 4, n->to);
    n->duration = Length(duration);
    n->inverse = n->duration > 0 ? 1 / n->duration : 0;
    SetTarget(t, target);
}

// ---- handle operations

bool TweenManager::IsActive(const Tween& t) const { return Live(t) != nullptr; }

bool TweenManager::IsSequence(const Tween& t) const
{
    const Node* n = Live(t);
    return n && n->sequence;
}

void TweenManager::SetEase(const Tween& t, Ease e)
{
    if (Node* n = Live(t))
        n->ease = EaseFromNumber(int(e));
}

void TweenManager::SetLoops(const Tween& t, int loops, LoopType type)
{
    Node* n = Live(t);
    // A sequence measures its children, loops included, when it starts. A child's loops are
    // therefore fixed from then on, even if the child has not played yet.
    if (!n || n->started || (n->nested && N(n->parent).started))
        return; // a timeline that runs keeps its shape
    n->loops = loops;
    int k = int(type);
    n->loopType = (k >= 0 && k <= 2) ? type : LoopType::Restart;
}

void TweenManager::SetIndependent(const Tween& t, bool on)
{
    if (Node* n = Live(t))
        n->independent = on;
}

void TweenManager::SetManual(const Tween& t, bool on)
{
    if (Node* n = Live(t))
        n->manual = on;
}

void TweenManager::SetTarget(const Tween& t, const std::shared_ptr<Object>& target)
{
    Node* n = Live(t);
    if (!n)
        return;
    // Must come before the new target is stored: the old list is found through n->target, and the
    // node would otherwise stay linked in it.
    UnlinkTarget(t.m_index);
    n->target = target.get();
    n->targetWeak = target;
    if (n->target)
        LinkTarget(t.m_index);
}

void TweenManager::SetCallback(const Tween& t, int which, std::function<void()> fn)
{
    Node* n = Live(t);
    if (!n)
        return;
    auto& slot = which == 0 ? n->onStart : which == 1 ? n->onUpdate : n->onComplete;
    // Shared ownership lets Fire hold the function during the call, so a callback may replace
    // itself.
    slot = fn ? std::make_shared<const std::function<void()>>(std::move(fn)) : nullptr;
    n->hasOnUpdate = bool(n->onUpdate);
}

// All checks come before the first change, so a refused append leaves both tweens as they were.
void TweenManager::Append(const Tween& seq, const Tween& t)
{
    Node* s = Live(seq);
    if (!s)
        return;
    if (!s->sequence)
        throw std::logic_error("Append: the tween is not a sequence");
    if (s->started)
        throw std::logic_error("Append: the sequence has started");
    Node* c = Live(t);
    if (!c)
        throw std::logic_error("Append: the tween is dead");
    if (c->sequence)
        throw std::logic_error("Append: a sequence cannot go inside a sequence");
    if (c->nested)
        throw std::logic_error("Append: the tween is in a sequence already");
    if (c->started)
        throw std::logic_error("Append: the tween has started");
    // The child's entry stays in the active list until the next clean-up, but Update skips nested
    // nodes, so from now on only the sequence moves it.
    c->nested = true;
    c->parent = seq.m_index;
    m_activeDirty = true;
    Element el;
    el.kind = Element::Child;
    el.child = t.m_index;
    el.childGen = t.m_generation;
    s->elements.push_back(std::move(el));
}

void TweenManager::AppendInterval(const Tween& seq, float seconds)
{
    Node* s = Live(seq);
    if (!s)
        return;
    if (!s->sequence)
        throw std::logic_error("AppendInterval: the tween is not a sequence");
    if (s->started)
        throw std::logic_error("AppendInterval: the sequence has started");
    Element el;
    el.kind = Element::Interval;
    el.end = Length(seconds); // the length until the layout
    s->elements.push_back(std::move(el));
}

void TweenManager::AppendCallback(const Tween& seq, std::function<void()> fn)
{
    Node* s = Live(seq);
    if (!s)
        return;
    if (!s->sequence)
        throw std::logic_error("AppendCallback: the tween is not a sequence");
    if (s->started)
        throw std::logic_error("AppendCallback: the sequence has started");
    Element el;
    el.kind = Element::Callback;
    // An empty function still makes an element; its null hook counts as fired when the timeline
    // reaches it.
    if (fn)
        el.callback = std::make_shared<const std::function<void()>>(std::move(fn));
    s->elements.push_back(std::move(el));
}

void TweenManager::Kill(const Tween& t, bool complete)
{
    if (!Live(t))
        return;
    if (complete)
        CompleteNode(t.m_index);
    else
        KillNode(t.m_index);
}

int TweenManager::ActiveCount() const
{
    int n = 0;
    // The list can hold dead and nested entries until the next clean-up, so its size is not the
    // answer.
    for (auto e : m_active)
        if (!Gone(e.index, e.generation) && !N(e.index).nested)
            ++n;
    return n;
}

// Looks the list up afresh in each round, because completing a tween runs callbacks that may kill
// or add tweens of the same target. The Depth guard keeps the nodes from being reused meanwhile.
int TweenManager::KillTarget(const Object* target, bool complete)
{
    if (!target)
        return 0;
    Depth depth(*this);
    int count = 0;
    for (;;)
    {
        uint32_t* head = FindHead(target);
        if (!head)
            break;
        uint32_t cur = *head;
        // Tweens being completed are still linked. Without this skip a call from such a tween's
        // own callback would pick it again and again.
        if (complete)
            while (cur != kNil && N(cur).completing)
                cur = N(cur).targetNext;
        if (cur == kNil)
            break;
        ++count;
        if (complete)
            CompleteNode(cur);
        else
            KillNode(cur);
    }
    return count;
}

// ---- playing

bool TweenManager::Fire(uint32_t i, const Hook& fn)
{
    if (!fn)
        return true;
    // The generation is noted before the call, so the result tells the caller whether the node
    // survived; on false the caller must stop working on it.
    uint32_t gen = N(i).generation;
    Hook keep = fn; // the node outlives the call (slots are freed at depth 0); the
    (*keep)();      // callback itself may be replaced while it runs
    return !Gone(i, gen);
}

// Sets `started` before any user code runs, so a getter or OnStart can no longer append to the
// sequence or change the loops. The node may be dead on return, and callers check for that.
void TweenManager::Start(uint32_t i)
{
    Node& n = N(i);
    n.state = State::Playing;
    n.started = true;
    if (n.sequence)
    {
        // The layout is fixed now: each element's place on the timeline.
        double at = 0;
        // A child of 1 second, an interval of 0.5 and a child of 2 get the spans 0 to 1, 1 to 1.5
        // and 1.5 to 3.5, and the duration is 3.5. Callbacks have no length. An interval's `end`
        // is read as its length before it is overwritten with its place.
        for (auto& el : n.elements)
        {
            double len = 0;
            if (el.kind == Element::Child)
                len = Gone(el.child, el.childGen) ? 0 : FullLength(N(el.child));
            else if (el.kind == Element::Interval)
                len = el.end;
            el.start = at;
            el.end = at + len;
            at = el.end;
        }
        n.duration = at;
    }
    else
    {
        if (n.property)
            n.property->get(*n.target, n.key, n.from);
        else if (n.getFloat)
            n.from[0] = n.getFloat();
        else
            n.get(n.from);
        if (n.rotation)
        {
            // The shortest way: both ends on the same half of the sphere.
            double dot = 0;
            for (int k = 0; k < 4; ++k)
                dot += double(n.from[k]) * n.to[k];
            // A quaternion and its negative are the same rotation, so flipping `to` changes the
            // way taken and not the goal.
            if (dot < 0)
                for (float& v : n.to)
                    v = -v;
        }
    }
    Fire(i, n.onStart);
}

inline void TweenManager::ValueAt(const Node& n, int loop, double t, float v[4]) const
{
    // Time is reversed before the ease is applied, so an odd pass retraces the same curve
    // backwards.
    if (n.loopType == LoopType::BackAndForth && (loop & 1))
        t = 1 - t;
    float e = Evaluate(n.ease, float(t));
    // Rotations return before the shift is worked out, so every loop turns through the same arc,
    // incremental or not.
    if (n.rotation)
        return Slerp(n.from, n.to, e, v);
    // Incremental loops, and the loops of an incremental sequence around it, move the whole
    // run by its change each time.
    double shift = n.loopType == LoopType::Incremental ? loop : 0;
    if (n.outerLoops)
    {
        // `net` is how many times its own change the tween moves in one full run: all loops if
        // incremental, 0 after an even number of back-and-forth passes. From 0 to 10 with 3
        // incremental loops, the sequence's second pass (outerLoops 1) starts with shift 3, at 30,
        // where the first one ended.
        int loops = EffectiveLoops(n);
        double net = n.loopType == LoopType::Incremental ? loops
            : n.loopType == LoopType::BackAndForth    ? (loops & 1)
                                                       : 1;
        shift += n.outerLoops * net;
    }
    for (int k = 0; k < n.dims; ++k)
        v[k] = float(n.from[k] + (double(n.to[k]) - n.from[k]) * (e + shift));
}

void TweenManager::WriteAt(uint32_t i, int loop, double t)
{
    Node& n = N(i);
    // Places beyond the tween's dimension stay 0, so the setter does not see leftovers.
    float v[4] = {0, 0, 0, 0};
    ValueAt(n, loop, t, v);
    if (n.property)
        n.property->set(*n.target, n.key, v);
    else if (n.setFloat)
        n.setFloat(v[0]);
    else
        n.set(v);
    if (n.onUpdate)
        Fire(i, n.onUpdate);
}

// Handles a step that stays inside the current loop, and returns false with the node untouched
// otherwise, so that Advance can apply the whole step. Tweens with a target are left to Advance
// too, because it checks whether the target is alive.
[[gnu::always_inline]] inline bool TweenManager::FastStep(uint32_t i, Node& n, double dt)
{
    double pos = n.pos + dt;
    // Written as !(pos < duration) so that zero lengths and NaN positions are also refused.
    if (n.sequence || !n.started || n.target || !(pos < n.duration))
        return false;
    n.pos = pos;
    if (n.setFloat && !n.outerLoops && n.loopType != LoopType::Incremental)
    {
        // The plain float case, in float arithmetic.
        double t = pos * n.inverse;
        if (n.loopType == LoopType::BackAndForth && (n.loop & 1))
            t = 1 - t;
        n.setFloat(n.from[0] + (n.to[0] - n.from[0]) * Evaluate(n.ease, float(t)));
        if (n.hasOnUpdate)
            Fire(i, n.onUpdate);
        return true;
    }
    float v[4];
    ValueAt(n, n.loop, pos * n.inverse, v);
    if (n.property)
        n.property->set(*n.target, n.key, v);
    else if (n.setFloat)
        n.setFloat(v[0]);
    else
        n.set(v);
    if (n.onUpdate)
        Fire(i, n.onUpdate);
    return true;
}

void TweenManager::WriteLocal(uint32_t i, double local, bool atEnd)
{
    Node& n = N(i);
    int loops = EffectiveLoops(n);
    // The end is set by loop number and not by division, so rounding cannot leave the value just
    // short. With two back-and-forth loops this is loop 1 at t = 1, which is the start value.
    if (atEnd)
        return WriteAt(i, loops - 1, 1);
    double d = n.duration;
    if (d <= 0)
        return WriteAt(i, 0, 0);
    // With a length of 2 and 3 loops, local time 5 is loop 2 at t = 0.5. Local time 6 would be
    // loop 3; the clamp keeps it in loop 2, where t becomes 1.
    int k = int(std::floor(local / d));
    k = std::clamp(k, 0, loops - 1);
    double t = std::clamp((local - k * d) / d, 0.0, 1.0);
    WriteAt(i, k, t);
}

void TweenManager::Advance(uint32_t i, double dt)
{
    Node& n = N(i);
    // Checked before Start, since the property getter there reads from the target.
    if (TargetDead(n))
        return KillNode(i);
    uint32_t gen = n.generation;
    if (!n.started)
    {
        Start(i);
        if (Gone(i, gen))
            return;
    }
    if (n.sequence)
        AdvanceSequence(i, dt);
    else
        AdvanceTweener(i, dt);
}

void TweenManager::Finish(uint32_t i)
{
    Node& n = N(i);
    // Set before OnComplete runs, so completing the tween from inside its own callback does
    // nothing instead of running the callback twice.
    n.completing = true;
    if (Fire(i, n.onComplete))
        KillNode(i);
}

void TweenManager::AdvanceTweener(uint32_t i, double dt)
{
    const uint32_t gen = N(i).generation;
    double remaining = dt;
    for (int round = 0; round < kMaxLoopsPerUpdate; ++round)
    {
        Node& n = N(i);
        double d = n.duration;
        double t = 1;
        if (d > 0)
        {
            double step = std::min(remaining, d - n.pos);
            n.pos += step;
            remaining -= step;
            t = n.pos >= d ? 1 : n.pos / d;
        }
        WriteAt(i, n.loop, t);
        if (Gone(i, gen))
            return;
        Node& m = N(i);
        if (d > 0 && m.pos < d)
            return;
        ++m.loop;
        m.pos = 0;
        if (m.loops >= 0 && m.loop >= EffectiveLoops(m))
            return Finish(i);
        if (m.loops < 0 && d <= 0)
            return; // endless and of no length: one loop per update
        // A step that ends exactly on a loop boundary stops here; the next loop gets its first
        // write in the next update.
        if (d > 0 && remaining <= 0)
            return;
    }
}

bool TweenManager::AllDone(const Node& s) const
{
    for (auto& el : s.elements)
        if (!el.done)
            return false;
    return true;
}

void TweenManager::AdvanceSequence(uint32_t seq, double dt)
{
    const uint32_t gen = N(seq).generation;
    double remaining = dt;
    for (int round = 0; round < kMaxLoopsPerUpdate; ++round)
    {
        Node& s = N(seq);
        double d = s.duration;
        bool forward = !(s.loopType == LoopType::BackAndForth && (s.loop & 1));
        // `pos` counts up from 0 on backward passes too; there the place on the timeline is d -
        // pos. The lower bound keeps the position from moving back.
        double step = std::max(0.0, std::min(remaining, d - s.pos));
        double pos = s.pos + step;
        remaining -= step;
        if (forward)
            Forward(seq, pos);
        else
            Backward(seq, d - pos);
        if (Gone(seq, gen))
            return;
        N(seq).pos = pos;
        if (!Fire(seq, N(seq).onUpdate))
            return;
        Node& m = N(seq);
        if (pos < d || !AllDone(m))
            return;
        ++m.loop;
        if (m.loops >= 0 && m.loop >= EffectiveLoops(m))
            return Finish(seq);
        // Putting the children back runs their setters and OnUpdate callbacks, so the sequence may
        // be dead afterwards.
        NextLoop(seq);
        if (Gone(seq, gen))
            return;
        if (m.loops < 0 && d <= 0)
            return;
        if (d > 0 && remaining <= 0)
            return;
    }
}

// Plays everything up to `to` in order, skipping elements already done and stopping at the first
// unfinished one, where the next call resumes. An element that starts exactly at `to` is included.
// Element references survive the callbacks because a started sequence takes no more elements.
void TweenManager::Forward(uint32_t seq, double to)
{
    const uint32_t gen = N(seq).generation;
    const size_t count = N(seq).elements.size();
    for (size_t k = 0; k < count; ++k)
    {
        Element& el = N(seq).elements[k];
        if (el.done)
            continue;
        if (el.start > to)
            return;
        switch (el.kind)
        {
        case Element::Callback:
            // Marked before the call: if the callback completes the sequence, Forward is entered
            // again and must not fire it twice.
            el.done = true;
            if (!Fire(seq, el.callback))
                return;
            break;
        case Element::Interval:
            if (to < el.end)
                return;
            el.done = true;
            break;
        case Element::Child:
        {
            const uint32_t c = el.child, cg = el.childGen;
            // A child whose target is gone dies alone. Its span stays in the layout, so later
            // elements keep their times.
            if (!Gone(c, cg) && TargetDead(N(c)))
                KillNode(c);
            if (Gone(c, cg))
            {
                el.done = true;
                break;
            }
            if (!N(c).started)
            {
                Start(c);
                if (Gone(seq, gen))
                    return;
                if (Gone(c, cg))
                {
                    el.done = true;
                    break;
                }
            }
            bool reached = to >= el.end;
            WriteLocal(c, to - el.start, reached);
            if (Gone(seq, gen))
                return;
            // An unfinished child holds up the rest of the timeline, but one killed by its own
            // write lets the sequence move on.
            if (!reached && !Gone(c, cg))
                return;
            el.done = true;
            // The child is not killed at its end, since later loops play it again; its OnComplete
            // therefore runs at the end of each forward pass. A child already being completed by
            // its own handle is left to that call.
            if (!Gone(c, cg) && !N(c).completing)
            {
                Fire(c, N(c).onComplete);
                if (Gone(seq, gen))
                    return;
            }
            break;
        }
        }
    }
}

// The mirror of Forward, from the last element to the first. Children need no Start here, because
// a backward pass follows a forward one that has started them. Their OnUpdate runs, their
// OnComplete does not.
void TweenManager::Backward(uint32_t seq, double to)
{
    const uint32_t gen = N(seq).generation;
    for (size_t k = N(seq).elements.size(); k-- > 0;)
    {
        Element& el = N(seq).elements[k];
        if (el.done)
            continue;
        if (el.end < to)
            return;
        switch (el.kind)
        {
        case Element::Callback:
            el.done = true; // sequence callbacks fire going forward only
            break;
        case Element::Interval:
            if (to > el.start)
                return;
            el.done = true;
            break;
        case Element::Child:
        {
            const uint32_t c = el.child, cg = el.childGen;
            if (!Gone(c, cg) && TargetDead(N(c)))
                KillNode(c);
            if (Gone(c, cg))
            {
                el.done = true;
                break;
            }
            bool reached = to <= el.start;
            // At or before the child's start the local time is 0 or less, and WriteLocal clamps
            // that to the beginning of its first loop.
            WriteLocal(c, to - el.start, false);
            if (Gone(seq, gen))
                return;
            if (!reached && !Gone(c, cg))
                return;
            el.done = true;
            break;
        }
        }
    }
}

void TweenManager::NextLoop(uint32_t seq)
{
    const uint32_t gen = N(seq).generation;
    Node& s = N(seq);
    s.pos = 0;
    for (auto& el : s.elements)
        el.done = false;
    // The caller has already raised s.loop, so the second pass gives the children 1. Back and
    // forth needs no write here, as the next pass begins where the last one stopped.
    if (s.loopType == LoopType::Incremental)
    {
        for (auto& el : s.elements)
            if (el.kind == Element::Child && !Gone(el.child, el.childGen))
                N(el.child).outerLoops = s.loop;
    }
    else if (s.loopType == LoopType::Restart)
    {
        // Back to the start, last element first, as if played backwards at once.
        for (size_t k = s.elements.size(); k-- > 0;)
        {
            Element& el = N(seq).elements[k];
            if (el.kind != Element::Child || Gone(el.child, el.childGen) || !N(el.child).started)
                continue;
            // The order matters when children share a value: after 0 to 1 and then 1 to 2, the
            // second child writes 1 and then the first writes 0, which is the true start.
            WriteLocal(el.child, 0, false);
            if (Gone(seq, gen))
                return;
        }
    }
}

// Jumps to the last loop without playing those between. With 4 back-and-forth loops the last is
// number 3, a backward one, so the children are visited last to first and put at their starts.
void TweenManager::FinalState(uint32_t seq)
{
    const uint32_t gen = N(seq).generation;
    Node& s = N(seq);
    const int last = (s.loops < 0 ? 1 : EffectiveLoops(s)) - 1;
    const bool forwardNow = !(s.loopType == LoopType::BackAndForth && (s.loop & 1));
    if (s.loop == last && forwardNow)
        return; // the pass just finished is the last one
    s.loop = last;
    const bool forward = !(s.loopType == LoopType::BackAndForth && (last & 1));
    const size_t count = s.elements.size();
    for (size_t j = 0; j < count; ++j)
    {
        Element& el = N(seq).elements[forward ? j : count - 1 - j];
        const uint32_t c = el.child, cg = el.childGen;
        if (el.kind != Element::Child || Gone(c, cg))
            continue;
        N(c).outerLoops = N(seq).loopType == LoopType::Incremental ? last : 0;
        if (!N(c).started)
        {
            Start(c);
            if (Gone(seq, gen))
                return;
            if (Gone(c, cg))
                continue;
        }
        WriteLocal(c, 0, forward);
        if (Gone(seq, gen))
            return;
    }
}

// Brings the node to its end state, runs OnComplete and kills it. The `completing` mark, set
// before any user code runs, turns a nested request to complete it into a no-op.
void TweenManager::CompleteNode(uint32_t i)
{
    Node& n = N(i);
    if (n.state == State::Dead || n.state == State::Free || n.completing)
        return;
    const uint32_t gen = n.generation;
    const uint32_t top = TopOf(i);
    // The top node is noted up front, because an exception here stops the whole sequence even when
    // only a child is being completed.
    const uint32_t topGen = N(top).generation;
    Depth depth(*this);
    n.completing = true;
    try
    {
        if (TargetDead(n))
            return KillNode(i);
        if (!n.started)
        {
            Start(i);
            if (Gone(i, gen))
                return;
        }
        if (N(i).sequence)
        {
            Node& s = N(i);
            // A forward pass is played out so that its remaining callbacks run. A backward pass
            // has none to fire, and FinalState places the children.
            if (!(s.loopType == LoopType::BackAndForth && (s.loop & 1)))
            {
                Forward(i, s.duration);
                if (Gone(i, gen))
                    return;
            }
            FinalState(i);
        }
        else
        {
            // A single tween goes straight to the end of its last loop with one write, so OnUpdate
            // runs once however many loops were left.
            WriteLocal(i, 0, true);
        }
        if (Gone(i, gen))
            return;
        if (Fire(i, N(i).onComplete))
            KillNode(i);
    }
    catch (...)
    {
        Fail(top, topGen);
    }
}

void TweenManager::Update(bool manual, float dt, float unscaledDt)
{
    Depth depth(*this);
    const bool outer = !m_inUpdate;
    m_inUpdate = true;
    if (++m_tick == 0)
        m_tick = 1; // 0 marks tweens made outside any update
    const uint32_t tick = m_tick;
    // Tweens made by callbacks are added behind this count, so this walk does not reach them.
    const size_t count = m_active.size();
    for (size_t k = 0; k < count; ++k)
    {
        // Copied, because a callback that makes a tween can move the list's storage.
        const Entry e = m_active[k];
        Node& n = *e.node;
        if (n.generation != e.generation || n.state == State::Dead || n.state == State::Free)
            continue;
        if (n.nested || n.manual != manual || n.bornTick == tick)
            continue;
        // Most frames a tween moves inside its current loop: that case is written inline.
        try
        {
            double step = n.independent ? unscaledDt : dt;
            if (!FastStep(e.index, n, step))
                Advance(e.index, step);
        }
        catch (...)
        {
            // Caught per tween, so one that throws is killed and the walk goes on with the next.
            Fail(e.index, e.generation);
        }
    }
    // Only the outermost update cleans the list. One run from a callback, through
    // Tweens::ManualUpdate, would otherwise shift the entries under the walk that called it.
    if (outer)
    {
        m_inUpdate = false;
        if (m_activeDirty)
        {
            m_activeDirty = false;
            std::erase_if(m_active,
                [this](Entry e) { return Gone(e.index, e.generation) || N(e.index).nested; });
        }
    }
}

} // namespace engine
