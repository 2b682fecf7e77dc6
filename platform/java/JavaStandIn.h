#pragma once
// The Java side of the headless engine: an in-process stand-in that tests and the player
// configure. It knows the classes, methods and fields it was given, answers calls through
// handlers, records every call it receives, and calls native proxies like Java code does,
// on the calling thread or on a Java thread of its own.
//
//     auto& java = engine::JavaStandIn::Get();
//     java.DefineStatic("com.example.Util", "Twice", engine::JavaType::Int,
//         [](const engine::JavaCall& c) { return int32_t(2 * std::get<int32_t>(c.args[0])); },
//         {{engine::JavaType::Int}});
//     auto util = engine::JavaClass::Find("com.example.Util");
//     util->CallStatic<int32_t>("Twice", 21);        // 42; Calls() now holds the call
//
// Signatures: a method declares its result type and, optionally, its parameter types. A call
// asking for another result type, or passing other argument types, fails with
// "java.lang.NoSuchMethodError", as a call by a wrong signature does. Handlers run on the
// calling thread, outside the stand-in's lock; a handler may throw JavaException to play a
// Java exception (any other exception reaches the caller as "java.lang.RuntimeException").
//
// One stand-in serves the process. Every member is safe to call from any thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "java/Java.h"

namespace engine {

// A value as the Java side holds it: objects are Java-side objects, not handles.
using JavaSideValue = std::variant<std::monostate, bool, int32_t, int64_t, float, double,
    std::string, std::shared_ptr<JavaInstance>>;
using JavaSideArgs = std::vector<JavaSideValue>;

// An object on the Java side.
struct JavaInstance
{
    std::string className;  // its class; for a class object, the class it names
    bool isClass = false;   // a class object (what class handles refer to)
    JavaProxyPtr proxy;     // set when the object stands for a native proxy
    uint64_t id = 0;        // unique in the process, for messages
    // Instance fields; guarded by the stand-in's lock (use SetField and GetField).
    std::map<std::string, JavaSideValue> fields;
};

// A call that reached the Java side.
struct JavaCall
{
    enum class Kind
    {
        FindClass, // a class handle was asked for (className; found or not)
        CallStatic,
        Call,      // an instance method of `target`
        GetStatic,
        Get,       // an instance field of `target`
        New,       // a constructor (className, args)
    };
    Kind kind = Kind::Call;
    std::string className;  // the class asked for, or the class of `target`
    std::string member;     // method or field; empty for FindClass and New
    JavaType returnType = JavaType::Void; // the result (or field) type the caller asked for
    JavaSideArgs args;
    std::shared_ptr<JavaInstance> target;
};

class JavaStandIn
{
public:
    using Handler = std::function<JavaSideValue(const JavaCall& call)>;
    using Params = std::optional<std::vector<JavaType>>;

    static JavaStandIn& Get();

    // Forgets every class, method, field and record, and stops the Java thread after the work
    // handed to it has run. Handles made before stay valid; their classes must be defined
    // again before calls through them succeed.
    void Reset();

    // ---- configuration -------------------------------------------------------------------
    void DefineClass(const std::string& className);
    bool HasClass(const std::string& className) const;
    // A method answers with its handler's value, or with the type's default (false, 0, "",
    // null) when there is no handler. Defining a method defines its class.
    void DefineStatic(const std::string& className, const std::string& method, JavaType returns,
        Handler handler = {}, Params params = std::nullopt);
    void DefineMethod(const std::string& className, const std::string& method, JavaType returns,
        Handler handler = {}, Params params = std::nullopt);
    void SetStaticField(const std::string& className, const std::string& field, JavaSideValue value);
    // Objects that Java code owns (an activity, a view...). Constructors called by the native
    // side make objects of defined classes the same way.
    std::shared_ptr<JavaInstance> NewInstance(const std::string& className);
    void SetField(const std::shared_ptr<JavaInstance>& object, const std::string& field,
        JavaSideValue value);
    JavaSideValue GetField(const std::shared_ptr<JavaInstance>& object, const std::string& field) const;

    // ---- what arrived --------------------------------------------------------------------
    std::vector<JavaCall> Calls() const;
    // The calls of one kind to one member (for FindClass and New: to one class).
    std::vector<JavaCall> CallsTo(JavaCall::Kind kind, const std::string& className,
        const std::string& member = {}) const;
    // Dropping the records drops Java's hold on the objects and proxies they carry.
    void ClearCalls();
    // Global references the native side holds (live handles).
    size_t LiveReferences() const;

    // ---- Java code calling native proxies ------------------------------------------------
    // Calls `method` of the native proxy behind `object` on this thread and returns its result.
    JavaSideValue InvokeProxy(const std::shared_ptr<JavaInstance>& object, const std::string& method,
        JavaSideArgs args = {});
    // The same on the Java thread (started when needed); returns at once. An error raised
    // there is logged as an error line on the engine log.
    void InvokeProxyOnJavaThread(std::shared_ptr<JavaInstance> object, std::string method,
        JavaSideArgs args = {});
    // Runs `work` on the Java thread, after the work handed there before it.
    void RunOnJavaThread(std::function<void()> work);
    // Blocks until the work handed to the Java thread so far has run.
    void WaitForJavaThread();
    // The Java thread's id (a default id while it is not running).
    std::thread::id javaThreadId() const;

    // ---- the bridge's side (Java.cpp) ----------------------------------------------------
    std::shared_ptr<JavaInstance> FindClass(const std::string& className);
    JavaValue CallStatic(const JavaInstance& cls, const std::string& method, JavaType returns,
        const JavaArgs& args);
    JavaValue Call(const std::shared_ptr<JavaInstance>& object, const std::string& method,
        JavaType returns, const JavaArgs& args);
    JavaValue GetStatic(const JavaInstance& cls, const std::string& field, JavaType type);
    JavaValue GetInstanceField(const std::shared_ptr<JavaInstance>& object, const std::string& field,
        JavaType type);
    JavaValue New(const std::string& className, const JavaArgs& args);
    void AddReference(const JavaInstance& object);
    void ReleaseReference(const JavaInstance& object);

    ~JavaStandIn();

private:
    JavaStandIn() = default;

    struct Method
    {
        JavaType returns = JavaType::Void;
        Handler handler;
        Params params;
    };
    struct Class
    {
        std::map<std::string, Method> statics;
        std::map<std::string, Method> methods;
        std::map<std::string, JavaSideValue> staticFields;
    };

    Class& classLocked(const std::string& name);
    std::shared_ptr<JavaInstance> newInstanceLocked(const std::string& className, bool isClass);
    JavaSideArgs toSideLocked(const JavaArgs& args);
    JavaValue toNative(const JavaSideValue& v);
    JavaValue dispatch(JavaCall call, bool isStatic);
    JavaValue readField(JavaCall call, bool isStatic);
    void stopJavaThread();
    void startThreadLocked();
    void javaThreadMain();

    mutable std::mutex m_mutex;
    std::map<std::string, Class> m_classes;
    std::map<std::string, std::shared_ptr<JavaInstance>> m_classObjects;
    std::vector<JavaCall> m_calls;
    size_t m_references = 0;
    uint64_t m_nextId = 0;

    // The Java thread and the work handed to it.
    mutable std::mutex m_threadMutex;
    std::condition_variable m_threadWake;
    std::condition_variable m_threadIdle;
    std::deque<std::function<void()>> m_work;
    bool m_busy = false;
    bool m_running = false;
    bool m_stop = false;
    std::thread m_thread;
    std::thread::id m_threadId;
};

} // namespace engine
