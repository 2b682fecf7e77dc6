// Transform math, the object tree's order and change flag, copies, companions, lookups up
// and down the tree, and injected pointer input.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Instantiate.h"
#include "engine/Log.h"

using namespace engine;

namespace {

// Absolute tolerance shared by the vector and angle checks, so it stands for units in one and
// degrees in the other. It absorbs float round-off from chained rotations and divisions.
constexpr float kEps = 1e-3f;

void ExpectNear(Vector3 a, Vector3 b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, kEps) << what;
    EXPECT_NEAR(a.y, b.y, kEps) << what;
    EXPECT_NEAR(a.z, b.z, kEps) << what;
}

// Angles compare on the circle: 359.9999 and 0 are the same reading.
void ExpectAngles(Vector3 a, Vector3 b, const char* what)
{
    // Shorter way round between two angles. For 359.9999 and 0 the remainder is 359.9999, and the
    // smaller of that and 360 minus it is 0.0001, which passes. The fabs makes the order of the
    // arguments irrelevant.
    auto d = [](float x, float y) {
        float r = std::fmod(std::fabs(x - y), 360.0f);
        return std::fmin(r, 360.0f - r);
    };
    EXPECT_LT(d(a.x, b.x), kEps) << what << " x " << a.x;
    EXPECT_LT(d(a.y, b.y), kEps) << what << " y " << a.y;
    EXPECT_LT(d(a.z, b.z), kEps) << what << " z " << a.z;
}

// Members are built before the constructor body and destroyed after the destructor body. The
// engine therefore starts and stops with stderr logging on, and only the test itself runs muted.
class TransformTest : public ::testing::Test
{
protected:
    TransformTest() { Debug::SetStderrEnabled(false); }
    ~TransformTest() override { Debug::SetStderrEnabled(true); }
    // One engine per test. GameObject::Create is not handed an engine, yet the tests find their
    // objects in this one. Root order checks, such as a second root at index 1, count on no roots
    // being left from an earlier test.
    Engine engine;
};

} // namespace

TEST_F(TransformTest, EulerAnglesRoundTripInZeroTo360)
{
    struct Case
    {
        // `set` goes in and `read` is the expected reading. They differ where the input is outside
        // one turn: -10 reads as 350, 370 as 10 and -90 as 270.
        Vector3 set, read;
    } cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{0, 0, 90}, {0, 0, 90}},
        {{-10, 370, -90}, {350, 10, 270}},
        {{350, 45, 270}, {350, 45, 270}},
        {{80, 200, 10}, {80, 200, 10}},
        {{90, 30, 0}, {90, 30, 0}}, // gimbal lock: z folds into y
        {{0, 0, 0}, {0, 0, 0}},
    };
    auto go = GameObject::Create("t");
    for (auto& c : cases)
    {
        // The same table runs through a transform and through a bare quaternion, so a failure in
        // only the first points at the transform's storage and not at the conversion.
        go->transform()->set_localEulerAngles(c.set);
        ExpectAngles(go->transform()->localEulerAngles(), c.read, "read back");
        ExpectAngles(Quaternion::Euler(c.set).eulerAngles(), c.read, "quaternion");
    }
}

TEST_F(TransformTest, EulerOrderIsZThenXThenYOnFixedAxes)
{
    // The first row tells the orders apart. Turning (0,0,1) by 90 about x gives (0,-1,0), and the
    // y turn then leaves it there. With y first it would become (1,0,0) and the x turn would leave
    // that instead.
    struct Case
    {
        Vector3 euler, in, out;
    } cases[] = {
        {{90, 90, 0}, {0, 0, 1}, {0, -1, 0}},
        {{90, 90, 90}, {1, 0, 0}, {1, 0, 0}},
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (auto& c : cases)
        ExpectNear(Quaternion::Euler(c.euler) * c.in, c.out, "rotated vector");
}

TEST_F(TransformTest, WorldValuesComposeUpTheChain)
{
    auto parent = GameObject::Create("p");
    auto child = GameObject::Create("c");
    // SetParent runs before any value is set, so the local values written below are taken relative
    // to the parent as they stand.
    child->transform()->SetParent(parent->transform(), false);
    auto* p = parent->transform();
    auto* c = child->transform();
    p->set_localPosition({10, 0, 0});
    p->set_localEulerAngles({0, 0, 90});
    p->set_localScale({2, 2, 2});
    c->set_localPosition({1, 0, 0});
    c->set_localEulerAngles({0, 0, 30});
    // Scale, then rotate, then translate: (1,0,0) doubles to (2,0,0), turns by 90 about z to
    // (0,2,0), and moves by (10,0,0) to (10,2,0).
    ExpectNear(c->position(), {10, 2, 0}, "world position");
    ExpectAngles(c->eulerAngles(), {0, 0, 120}, "world Euler");
    ExpectNear(c->lossyScale(), {2, 2, 2}, "world scale");
    ExpectNear(p->InverseTransformPoint(p->TransformPoint({3, -4, 5})), {3, -4, 5}, "round trip");
    ExpectNear(p->TransformDirection({1, 0, 0}), {0, 1, 0}, "direction ignores scale");
    ExpectNear(p->TransformVector({1, 0, 0}), {0, 2, 0}, "vector keeps scale");

    // The way back undoes the parent's steps in reverse: (10,10,0) minus (10,0,0) is (0,10,0),
    // turned by -90 is (10,0,0), and halved is (5,0,0).
    c->set_position({10, 10, 0});
    ExpectNear(c->localPosition(), {5, 0, 0}, "world write goes back to local");
    // A world rotation of zero under a parent turned by 90 needs a local turn of -90, which reads
    // back as 270.
    c->SetPositionAndRotation({0, 0, 0}, Quaternion::Euler(0, 0, 0));
    ExpectNear(c->position(), {0, 0, 0}, "SetPositionAndRotation position");
    ExpectAngles(c->localEulerAngles(), {0, 0, 270}, "SetPositionAndRotation local rotation");
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocalValues)
{
    auto parent = GameObject::Create("p");
    parent->transform()->set_localPosition({5, 5, 0});
    parent->transform()->set_localScale({2, 2, 1});
    auto a = GameObject::Create("a");
    auto b = GameObject::Create("b");
    a->transform()->set_localPosition({7, 1, 0});
    b->transform()->set_localPosition({7, 1, 0});
    // Both children start with the same local values, so the flag alone makes the difference.
    // Keeping the world place gives a local (7-5)/2 = 1 and (1-5)/2 = -2. Keeping the local values
    // gives a world 7*2+5 = 19 and 1*2+5 = 7.
    a->transform()->SetParent(parent->transform(), true);
    b->transform()->SetParent(parent->transform(), false);
    ExpectNear(a->transform()->position(), {7, 1, 0}, "stays: world kept");
    ExpectNear(a->transform()->localPosition(), {1, -2, 0}, "stays: new local");
    ExpectNear(a->transform()->localScale(), {0.5f, 0.5f, 1}, "stays: scale divided");
    ExpectNear(b->transform()->localPosition(), {7, 1, 0}, "local kept");
    ExpectNear(b->transform()->position(), {19, 7, 0}, "local kept: world moves");
}

TEST_F(TransformTest, SiblingIndexOrdersChildren)
{
    auto parent = GameObject::Create("p");
    std::vector<std::shared_ptr<GameObject>> kids;
    for (const char* n : {"a", "b", "c", "d"})
    {
        kids.push_back(GameObject::Create(n));
        kids.back()->transform()->SetParent(parent->transform(), false);
    }
    // Joins the child names in sibling order, so a whole ordering compares as one short string. It
    // reads the live children on each call.
    auto names = [&] {
        std::string s;
        for (auto* t : parent->transform()->children())
            s += t->gameObject()->name();
        return s;
    };
    kids[3]->transform()->SetAsFirstSibling();
    EXPECT_EQ(names(), "dabc");
    kids[3]->transform()->SetAsLastSibling();
    EXPECT_EQ(names(), "abcd");
    // The index is the place after the move: taking "a" out of "abcd" leaves "bcd", and putting it
    // in at 2 gives "bcad".
    kids[0]->transform()->SetSiblingIndex(2);
    EXPECT_EQ(names(), "bcad");
    // An index past the end is clamped to the last place and does not throw.
    kids[0]->transform()->SetSiblingIndex(99);
    EXPECT_EQ(names(), "bcda");
    EXPECT_EQ(kids[0]->transform()->GetSiblingIndex(), 3);
    EXPECT_EQ(kids[1]->transform()->GetSiblingIndex(), 0);

    auto r2 = GameObject::Create("r2");
    // Roots have sibling indices too. The four kids left the root list when they were parented, so
    // only "p" stands before this one.
    EXPECT_EQ(r2->transform()->GetSiblingIndex(), 1) << "second root";
    r2->transform()->SetAsFirstSibling();
    EXPECT_EQ(r2->transform()->GetSiblingIndex(), 0);
    EXPECT_EQ(engine.rootObjects().front(), r2);
}

TEST_F(TransformTest, SiblingMovesKeepOrderAgainstAPlainListModel)
{
    // Ends first (as rows recycle), then anywhere, with removals from both ends and the middle.
    auto parent = GameObject::Create("p");
    // These shared pointers hold the objects while the model keeps raw Transform pointers,
    // including for children that get detached and never come back.
    std::vector<std::shared_ptr<GameObject>> kids;
    std::vector<Transform*> model;
    for (int i = 0; i < 40; ++i)
    {
        kids.push_back(GameObject::Create("k" + std::to_string(i)));
        kids.back()->transform()->SetParent(parent->transform());
        model.push_back(kids.back()->transform());
    }
    // A fixed seed makes each run repeat the same moves, so a reported step number can be
    // reproduced. The callers drop the low 8 bits because the low bits of such a generator repeat
    // with very short periods; the lowest one just alternates.
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    // The count is compared first, so GetChild is not asked for an index the parent lacks. An
    // ASSERT in here leaves the lambda only; the step loop carries on.
    auto check = [&](int step) {
        ASSERT_EQ(parent->transform()->childCount(), model.size()) << step;
        for (size_t i = 0; i < model.size(); ++i)
            ASSERT_EQ(parent->transform()->GetChild(i), model[i]) << "step " << step << " at " << i;
    };
    for (int step = 0; step < 3000; ++step)
    {
        const uint32_t r = next() >> 8;
        // Detached children mostly stay away, so the list can run empty. Stopping here also keeps
        // the modulo by model.size() below from dividing by zero.
        if (model.empty())
            break;
        // The first 1000 steps take the first or last child and use only ops 0 and 1, to the front
        // or to the back. Later steps take any child and add op 2, a random place, and op 3, a
        // detach.
        Transform* t = model[step < 1000 ? (r % 2 ? 0 : model.size() - 1) : r % model.size()];
        const int op = int((next() >> 8) % (step < 1000 ? 2 : 4));
        // The child leaves the model before its new place is chosen, which matches
        // SetSiblingIndex: the index counts the list without the moved child. That is also why the
        // random place ranges over size() + 1 values, the end included.
        std::erase(model, t);
        if (op == 0 || op == 2)
        {
            const size_t at = op == 0 ? 0 : (next() >> 8) % (model.size() + 1);
            model.insert(model.begin() + long(at), t);
            t->SetSiblingIndex(int(at));
        }
        else if (op == 1)
        {
            model.push_back(t);
            t->SetAsLastSibling();
        }
        else
        {
            t->SetParent(nullptr);
            if (step % 7 == 0) // and back at the end, now and then
            {
                t->SetParent(parent->transform());
                model.push_back(t);
            }
        }
        check(step);
    }
}

TEST_F(TransformTest, HasChangedIsSetByItselfAndItsParentsOnly)
{
    auto parent = GameObject::Create("p");
    auto child = GameObject::Create("c");
    auto other = GameObject::Create("o");
    child->transform()->SetParent(parent->transform());
    // Creating and parenting may already have raised the flags, so all three start cleared and
    // what follows shows only the effect of the scale change.
    for (auto* t : {parent->transform(), child->transform(), other->transform()})
        t->set_hasChanged(false);
    parent->transform()->set_localScale({3, 3, 3});
    EXPECT_TRUE(parent->transform()->hasChanged());
    EXPECT_TRUE(child->transform()->hasChanged()) << "a parent's change reaches the child";
    EXPECT_FALSE(other->transform()->hasChanged());
    child->transform()->set_hasChanged(false);
    parent->transform()->set_hasChanged(false);
    child->transform()->set_localPosition({1, 0, 0});
    EXPECT_FALSE(parent->transform()->hasChanged()) << "a child's change stays below";
    engine.Step();
    EXPECT_TRUE(child->transform()->hasChanged()) << "the engine never clears it";

    // A grandchild cleared under a flagged parent stays clear until the next change above it;
    // a flag set by hand reaches no one else.
    auto grand = GameObject::Create("g");
    // The child's flag is still up from its own move. Clearing the grandchild below it must hold,
    // which rules out working out the flag from the parents' flags at read time.
    grand->transform()->SetParent(child->transform());
    grand->transform()->set_hasChanged(false);
    EXPECT_TRUE(child->transform()->hasChanged());
    EXPECT_FALSE(grand->transform()->hasChanged());
    // The change starts two levels up, so it has to travel down the whole subtree and not just to
    // direct children.
    parent->transform()->set_localPosition({0, 2, 0});
    EXPECT_TRUE(grand->transform()->hasChanged());
    grand->transform()->set_hasChanged(false);
    other->transform()->set_hasChanged(true);
    grand->transform()->SetParent(other->transform());
    EXPECT_TRUE(grand->transform()->hasChanged()) << "a new parent is a change";
    grand->transform()->set_hasChanged(false);
    EXPECT_FALSE(grand->transform()->hasChanged()) << "the new parent's own flag stays its own";
}

namespace {

// A component with settings and references, for the copies.
class Holder : public Component
{
public:
    int value = 0;
    std::shared_ptr<GameObject> target; // inside or outside the copied tree
    Transform* anchor = nullptr;
    std::vector<std::string>* journal = nullptr;
    std::string seenChild; // what Awake found: the tree is complete by then

    // Plain `new` is needed because the copy constructor is protected and make_shared could not
    // call it. The copy still holds the original's pointers until RemapReferences runs.
    std::shared_ptr<Component> Clone() const override { return std::shared_ptr<Holder>(new Holder(*this)); }
    // The map answers with the counterpart of an object inside the copied tree and hands back
    // anything outside it unchanged. Each reference field has to be passed through here, or the
    // copy would keep pointing into the original tree.
    void RemapReferences(const CopyMap& map) override
    {
        target = map(target);
        anchor = map(anchor);
    }
    void Awake() override
    {
        // The journal is optional and not owned. A test that sets it after AddComponent sees only
        // the Awake calls that come later, such as those of copies, which inherit the pointer.
        if (journal)
            journal->push_back("Awake " + name());
        if (transform()->childCount())
            seenChild = transform()->GetChild(0)->gameObject()->name();
    }
    Holder() = default;

protected:
    Holder(const Holder& o) = default;
};

class NeedsHolder : public Component
{
public:
    void RequiredComponents(std::vector<RequiredComponent>& out) const override
    {
        // Names Holder as the companion that must be on the object before this component is added.
        Require<Holder>(out);
    }
    std::shared_ptr<Component> Clone() const override { return std::make_shared<NeedsHolder>(); }
};

} // namespace

TEST_F(TransformTest, InstantiateCopiesTheTreeAndRepointsInnerReferences)
{
    std::vector<std::string> journal;
    auto outside = GameObject::Create("outside");
    auto root = GameObject::Create("root");
    auto child = GameObject::Create("child");
    auto off = GameObject::Create("off");
    child->transform()->SetParent(root->transform(), false);
    off->transform()->SetParent(root->transform(), false);
    off->SetActive(false);
    child->layer = 5;
    child->transform()->set_localPosition({1, 2, 3});
    auto h = root->AddComponent<Holder>();
    h->value = 42;
    // One reference leads into the tree and one out of it, so the copy has to handle both:
    // `target` must move to the new child while `anchor` must stay.
    h->target = child;
    h->anchor = outside->transform();
    h->journal = &journal;
    auto h2 = child->AddComponent<Holder>();
    h2->target = outside;
    h2->set_enabled(false);

    auto copy = Instantiate(root);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, root);
    EXPECT_EQ(copy->name(), "root");
    // Children are copied in sibling order, so index 0 is the copy of "child" and index 1 that of
    // "off".
    ASSERT_EQ(copy->transform()->childCount(), 2u);
    auto* cc = copy->transform()->GetChild(0)->gameObject();
    auto* coff = copy->transform()->GetChild(1)->gameObject();
    EXPECT_EQ(cc->layer, 5);
    ExpectNear(cc->transform()->localPosition(), {1, 2, 3}, "child transform copied");
    EXPECT_FALSE(coff->activeSelf()) << "active flags copied";
    auto ch = copy->GetComponent<Holder>();
    ASSERT_TRUE(ch);
    EXPECT_EQ(ch->value, 42);
    EXPECT_EQ(ch->target.get(), cc) << "inner reference re-pointed";
    EXPECT_EQ(ch->anchor, outside->transform()) << "outer reference kept";
    EXPECT_EQ(ch->seenChild, "child") << "Awake sees the whole copy";
    auto cch = cc->GetComponent<Holder>();
    ASSERT_TRUE(cch);
    EXPECT_FALSE(cch->enabled()) << "enabled flag copied";
    EXPECT_EQ(cch->target, outside);
    // Only the root's Holder has a journal; the child's was left null, so its copy adds no line.
    EXPECT_EQ(journal, (std::vector<std::string>{"Awake root"})) << "the copy woke once";

    // A component as the original: its object is copied and the copy's component returned.
    auto parent = GameObject::Create("parent");
    // The offset separates the two modes: keeping the world place leaves the copy at (1,2,3),
    // while keeping the local values puts it at (101,2,3).
    parent->transform()->set_localPosition({100, 0, 0});
    child->transform()->set_hasChanged(false);
    auto compCopy = Instantiate(h2, parent->transform(), true);
    ASSERT_TRUE(compCopy);
    EXPECT_NE(compCopy, h2);
    EXPECT_EQ(compCopy->gameObject()->transform()->parent(), parent->transform());
    ExpectNear(compCopy->transform()->position(), child->transform()->position(), "world kept");
    auto local = Instantiate(child, parent->transform(), false);
    ExpectNear(local->transform()->localPosition(), {1, 2, 3}, "local kept");

    EXPECT_THROW(Instantiate(std::shared_ptr<GameObject>()), std::invalid_argument);
    // The shared pointer is still non-null after this, so the next line checks that a destroyed
    // original is refused just like a null one.
    Object::DestroyImmediate(outside);
    EXPECT_THROW(Instantiate(outside), std::invalid_argument);
}

TEST_F(TransformTest, InstantiateAsyncCopiesOnTheNextFrame)
{
    auto original = GameObject::Create("orig");
    auto parent = GameObject::Create("parent");
    // The call only queues the work. Until the next Step the operation is not done, its result is
    // empty and the parent has no children.
    auto op = InstantiateAsync(original, 3, parent->transform());
    EXPECT_FALSE(op->isDone());
    EXPECT_TRUE(op->Result().empty());
    EXPECT_EQ(parent->transform()->childCount(), 0u);
    engine.Step();
    EXPECT_TRUE(op->isDone());
    ASSERT_EQ(op->Result().size(), 3u);
    EXPECT_EQ(parent->transform()->childCount(), 3u);
    for (auto& o : op->Result())
        EXPECT_EQ(std::dynamic_pointer_cast<GameObject>(o)->transform()->parent(), parent->transform());

    // The original is alive when the request is made, so the call is accepted. Its destruction
    // before the Step completes the operation with no copies, whereas asking for a copy after it
    // is destroyed throws at once.
    auto gone = InstantiateAsync(original, 2);
    Object::DestroyImmediate(original);
    engine.Step();
    EXPECT_TRUE(gone->isDone());
    EXPECT_TRUE(gone->Result().empty()) << "an original destroyed before the frame gives nothing";
    EXPECT_THROW(InstantiateAsync(original, 1), std::invalid_argument);
    EXPECT_THROW(InstantiateAsync(parent, -1), std::invalid_argument);
}

TEST_F(TransformTest, CompanionsAreAddedFirst)
{
    auto go = GameObject::Create("go");
    auto n = go->AddComponent<NeedsHolder>();
    // The order matters as well as the count: the companion sits before the component that asked
    // for it.
    ASSERT_EQ(go->components().size(), 3u); // transform, companion, component
    EXPECT_TRUE(std::dynamic_pointer_cast<Holder>(go->components()[1]));
    EXPECT_EQ(go->components()[2], n);
    go->AddComponent<NeedsHolder>();
    EXPECT_EQ(go->GetComponents<Holder>().size(), 1u) << "a present companion is not added again";
}

TEST_F(TransformTest, ComponentLookupUpAndDownTheTree)
{
    auto root = GameObject::Create("root");
    auto mid = GameObject::Create("mid");
    auto leaf = GameObject::Create("leaf");
    mid->transform()->SetParent(root->transform());
    leaf->transform()->SetParent(mid->transform());
    auto rootHolder = root->AddComponent<Holder>();
    auto leafHolder = leaf->AddComponent<Holder>();
    EXPECT_EQ(leaf->GetComponentInParent<Holder>(), leafHolder) << "self first";
    EXPECT_EQ(mid->GetComponentInParent<Holder>(), rootHolder);
    EXPECT_EQ(mid->GetComponentInChildren<Holder>(), leafHolder);
    EXPECT_EQ(root->GetComponentInChildren<Holder>(), rootHolder) << "self first";
    // Switching the leaf off hides its Holder from the downward search unless the caller passes
    // true to include inactive objects.
    leaf->SetActive(false);
    EXPECT_EQ(mid->GetComponentInChildren<Holder>(), nullptr) << "inactive skipped by default";
    EXPECT_EQ(mid->GetComponentInChildren<Holder>(true), leafHolder);
    EXPECT_FALSE(leaf->destroyPending());
    // Destroy only marks the object; it dies during the next Step. The local shared pointer keeps
    // the memory, so IsAlive can still be asked afterwards.
    Object::Destroy(leaf);
    EXPECT_TRUE(leaf->destroyPending());
    engine.Step();
    EXPECT_FALSE(leaf->IsAlive());
}

TEST_F(TransformTest, InjectedPointersFeedMouseAndTouches)
{
    engine.Step();
    Input::InjectPointer(0, {10, 20}, TouchPhase::Began);
    Input::InjectPointer(1, {50, 60}, TouchPhase::Began);
    // Injected pointers show at once, without a Step, and pointer 0 also acts as mouse button 0.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::mousePosition().x, 50) << "the last reported pointer";
    engine.Step();
    // "Down" lasts for one frame. A finger with no report in the new frame reads as Stationary,
    // not as gone.
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Input::InjectPointer(0, {15, 20}, TouchPhase::Moved);
    // The delta is measured from the last position: 15 - 10 = 5 in x and nothing in y.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{5, 0}));
    Input::InjectPointer(0, {15, 20}, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // Finger 1 is still down here, yet the button is up, because finger 0 ended.
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::touchCount(), 2) << "an ended touch shows for its frame";
    engine.Step();
    EXPECT_EQ(Input::touchCount(), 1);
    // GetTouch takes a position in the current list, not a finger id: once finger 0 is gone,
    // finger 1 moves to index 0.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_THROW(Input::GetTouch(3), std::out_of_range);
}
