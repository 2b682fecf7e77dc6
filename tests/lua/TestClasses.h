/*
 * Supplies small C++ types whose members cover the shapes a script binding has to handle: shared
 * ownership, inheritance, move-only values, overloads, out and ref parameters, callbacks, statics
 * and exceptions. The Actor family is held by shared_ptr and counted in a global, so lifetimes can
 * be observed from outside. Counter gathers most of the member shapes around one integer, and its
 * factories return derived actors through the base pointer.
 */
#pragma once
// Small classes bound only for the binding layer's tests.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace fixture {

inline int g_liveActors = 0;

// Stands in for an engine object: owned by shared_ptr, destroyed without being freed.
class Actor : public std::enable_shared_from_this<Actor>
{
public:
    explicit Actor(std::string n = "actor") : name(std::move(n)) { ++g_liveActors; }
    virtual ~Actor() { --g_liveActors; }
    bool IsAlive() const { return m_alive; }
    // Only clears the flag: name, hp and g_liveActors stay as they are until the last owner lets
    // go.
    void Destroy() { m_alive = false; }
    virtual std::string Kind() const { return "Actor"; }
    std::string Greet(const std::string& who) const { return name + " greets " + who; }

    std::string name;
    int hp = 10;

private:
    bool m_alive = true;
};

class Player : public Actor
{
public:
    using Actor::Actor;
    // Npc inherits this override, so it reports "Player" as well.
    std::string Kind() const override { return "Player"; }
    int level = 1;
};

// An unregistered subclass: pushes as its nearest registered class.
class Npc : public Player
{
public:
    using Player::Player;
};

enum class Mode
{
    Idle = 0,
    Run = 1,
    // The gap after 1 means that 2 to 4 name no enumerator, and values cannot be taken for
    // positions.
    Jump = 5,
};

// A move-only value (as a routine is).
class Token
{
public:
    explicit Token(int v) : m_value(std::make_unique<int>(v)) {}
    Token(Token&&) = default;
    Token& operator=(Token&&) = default;
    // Moving from a token leaves its pointer null, so it turns invalid and value() gives -1.
    bool valid() const { return m_value != nullptr; }
    int value() const { return m_value ? *m_value : -1; }

private:
    std::unique_ptr<int> m_value;
};

struct Record
{
    std::string name;
    int count = 0;
};

class Counter
{
public:
    Counter() = default;
    explicit Counter(int start) : m_value(start) {}

    int value() const { return m_value; }
    void set_value(int v)
    {
        // Checked before the assignment, so a rejected value leaves the counter unchanged.
        if (v < 0)
            throw std::invalid_argument("negative value");
        m_value = v;
    }

    // The int overload changes the counter and the string one only reads it: from 5, Add(2) gives
    // 7, and Add("2") after it gives "72".
    int Add(int n) { return m_value += n; }
    std::string Add(const std::string& s) { return std::to_string(m_value) + s; }
    std::string Describe(const Actor& a) const { return "actor:" + a.name; }

    int Step(int by, bool twice) { return m_value += twice ? 2 * by : by; }

    // bool TryGet(key, out value) as the scripts know it.
    bool TryGet(const std::string& key, std::string& value) const
    {
        // On a miss the out value is left as the caller passed it.
        if (key != "k")
            return false;
        value = "v" + std::to_string(m_value);
        return true;
    }
    // A ref parameter: read and written back.
    void Twice(int& n) const { n *= 2; }

    Mode mode = Mode::Idle;
    std::u16string text;
    std::vector<unsigned char> bytes;
    std::vector<int> numbers;
    std::optional<int> maybe;
    engine::Vector3 position;
    engine::Color tint;

    std::function<int(int)> onEvent;
    // Returns -1 when no handler is set, since calling an empty std::function would throw.
    int Fire(int x) { return onEvent ? onEvent(x) : -1; }

    static inline std::string s_tag = "tag";
    static inline int s_created = 0;
    static int Created() { return s_created; }

    static std::shared_ptr<Actor> MakePlayer(const std::string& name)
    {
        return std::make_shared<Player>(name);
    }
    static std::shared_ptr<Actor> MakeNpc(const std::string& name)
    {
        return std::make_shared<Npc>(name);
    }

    static void Fail(const std::string& why) { throw std::runtime_error(why); }

private:
    int m_value = 0;
};

} // namespace fixture
