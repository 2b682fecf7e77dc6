/*
 * Answers native calls into Java from tables kept in memory, keyed by class and member name. A
 * method call turns its arguments into Java-side values, is recorded, looked up and checked
 * against the declared types, then runs the handler and turns the result back into a native value.
 * Field reads take a shorter path of the same shape. m_mutex guards classes, fields, records and
 * the reference count, and is released before handlers or proxies run, since they may call back
 * in. A second mutex guards the queue of a worker thread that plays the Java thread, started by
 * the first work handed over.
 */
#include "java/JavaStandIn.h"

#include <atomic>
#include <exception>
#include <utility>

#include "engine/Log.h"

namespace engine {

namespace {

// Whether a Java value may stand where `type` is declared; a null fits every reference type.
bool Fits(JavaType type, const JavaSideValue& v)
{
    // Types must match exactly, with no widening: an int32_t doesn't fit Long. A string also fits
    // Object, as a Java String is an Object.
    switch (type)
    {
    case JavaType::Void: return std::holds_alternative<std::monostate>(v);
    case JavaType::Boolean: return std::holds_alternative<bool>(v);
    case JavaType::Int: return std::holds_alternative<int32_t>(v);
    case JavaType::Long: return std::holds_alternative<int64_t>(v);
    case JavaType::Float: return std::holds_alternative<float>(v);
    case JavaType::Double: return std::holds_alternative<double>(v);
    case JavaType::String:
        return std::holds_alternative<std::monostate>(v) || std::holds_alternative<std::string>(v);
    case JavaType::Object:
        return std::holds_alternative<std::monostate>(v) || std::holds_alternative<std::string>(v)
            || std::holds_alternative<std::shared_ptr<JavaInstance>>(v);
    }
    return false;
}

JavaSideValue DefaultOf(JavaType type)
{
    // Each default passes Fits for its own type; Void, String and Object share the null.
    switch (type)
    {
    case JavaType::Boolean: return false;
    case JavaType::Int: return int32_t(0);
    case JavaType::Long: return int64_t(0);
    case JavaType::Float: return 0.0f;
    case JavaType::Double: return 0.0;
    default: return std::monostate{};
    }
}

const char* SideTypeName(const JavaSideValue& v)
{
    // Indexed by the variant's alternative, so the order must follow JavaSideValue: an int32_t has
    // index 2 and gives "int". A new alternative needs a name at the same place.
    static const char* const names[] = {"null", "boolean", "int", "long", "float", "double",
        "String", "Object"};
    return names[v.index()];
}

std::string Signature(const JavaSideArgs& args, JavaType returns)
{
    // Built from the values passed, not from declared parameters: the arguments 5 and null give
    // "(int, null) -> " and the result type asked for.
    std::string s = "(";
    for (size_t i = 0; i < args.size(); ++i)
        s += (i ? ", " : "") + std::string(SideTypeName(args[i]));
    return s + ") -> " + JavaTypeName(returns);
}

} // namespace

JavaStandIn& JavaStandIn::Get()
{
    // Never destroyed: handles in static caches release into it during exit.
    static JavaStandIn* const s_standIn = new JavaStandIn;
    return *s_standIn;
}

JavaStandIn::~JavaStandIn()
{
    // A std::thread destroyed while joinable terminates the process, so it is joined before the
    // members go.
    stopJavaThread();
}

void JavaStandIn::Reset()
{
    // Stopped before m_mutex is taken: queued work may need that mutex, and joining while holding
    // it would deadlock. Throws when called on the Java thread itself.
    stopJavaThread();
    // Handlers and records may hold handles and proxies: they go outside the lock.
    std::map<std::string, Class> classes;
    std::map<std::string, std::shared_ptr<JavaInstance>> classObjects;
    std::vector<JavaCall> calls;
    // Locals die in reverse order, so the lock declared last is released first and the old
    // contents are destroyed after it. m_references is left alone, because live handles still
    // release into it.
    std::lock_guard lock(m_mutex);
    classes.swap(m_classes);
    classObjects.swap(m_classObjects);
    calls.swap(m_calls);
}

// ---- configuration

JavaStandIn::Class& JavaStandIn::classLocked(const std::string& name)
{
    // Creates the class on first use, which is how defining a method or static field also defines
    // its class. The caller holds m_mutex.
    return m_classes[name];
}

void JavaStandIn::DefineClass(const std::string& className)
{
    std::lock_guard lock(m_mutex);
    classLocked(className);
}

bool JavaStandIn::HasClass(const std::string& className) const
{
    std::lock_guard lock(m_mutex);
    return m_classes.count(className) != 0;
}

void JavaStandIn::DefineStatic(const std::string& className, const std::string& method,
    JavaType returns, Handler handler, Params params)
{
    // Declared before the lock so that the replaced handler dies after the unlock. Its captures
    // may release handles, and ReleaseReference locks m_mutex, which isn't recursive.
    Method old;
    std::lock_guard lock(m_mutex);
    auto& slot = classLocked(className).statics[method];
    old = std::exchange(slot, Method{returns, std::move(handler), std::move(params)});
}

void JavaStandIn::DefineMethod(const std::string& className, const std::string& method,
    JavaType returns, Handler handler, Params params)
{
    // Outlives the lock for the same reason as in DefineStatic.
    Method old;
    std::lock_guard lock(m_mutex);
    auto& slot = classLocked(className).methods[method];
    old = std::exchange(slot, Method{returns, std::move(handler), std::move(params)});
}

void JavaStandIn::SetStaticField(const std::string& className, const std::string& field,
    JavaSideValue value)
{
    std::lock_guard lock(m_mutex);
    // The swap moves the old value into the parameter, which is destroyed only after the lock is
    // released.
    std::swap(classLocked(className).staticFields[field], value);
}

std::shared_ptr<JavaInstance> JavaStandIn::newInstanceLocked(const std::string& className, bool isClass)
{
    auto obj = std::make_shared<JavaInstance>();
    obj->className = className;
    obj->isClass = isClass;
    static std::atomic<uint64_t> s_ids{0}; // unique across resets
    // Incremented before use, so the first id is 1 and 0 remains the mark of an instance not made
    // here.
    obj->id = ++s_ids;
    return obj;
}

std::shared_ptr<JavaInstance> JavaStandIn::NewInstance(const std::string& className)
{
    std::lock_guard lock(m_mutex);
    // Defines the class if needed, unlike New, which throws for an unknown class.
    classLocked(className);
    return newInstanceLocked(className, false);
}

void JavaStandIn::SetField(const std::shared_ptr<JavaInstance>& object, const std::string& field,
    JavaSideValue value)
{
    if (!object)
        throw std::invalid_argument("JavaStandIn::SetField: null object");
    std::lock_guard lock(m_mutex);
    std::swap(object->fields[field], value);
}

JavaSideValue JavaStandIn::GetField(const std::shared_ptr<JavaInstance>& object,
    const std::string& field) const
{
    if (!object)
        throw std::invalid_argument("JavaStandIn::GetField: null object");
    std::lock_guard lock(m_mutex);
    auto it = object->fields.find(field);
    // A missing field reads as null here, while a read through the bridge throws NoSuchFieldError.
    return it == object->fields.end() ? JavaSideValue{} : it->second;
}

// ---- records

std::vector<JavaCall> JavaStandIn::Calls() const
{
    std::lock_guard lock(m_mutex);
    // The copied records still share their instances, so a caller that keeps them also keeps those
    // objects and their proxies alive.
    return m_calls;
}

std::vector<JavaCall> JavaStandIn::CallsTo(JavaCall::Kind kind, const std::string& className,
    const std::string& member) const
{
    std::lock_guard lock(m_mutex);
    std::vector<JavaCall> out;
    // FindClass and New leave the member empty, so the default argument matches them.
    for (auto& c : m_calls)
        if (c.kind == kind && c.className == className && c.member == member)
            out.push_back(c);
    return out;
}

void JavaStandIn::ClearCalls()
{
    std::vector<JavaCall> calls;
    std::lock_guard lock(m_mutex);
    calls.swap(m_calls);
}

size_t JavaStandIn::LiveReferences() const
{
    std::lock_guard lock(m_mutex);
    return m_references;
}

void JavaStandIn::AddReference(const JavaInstance&)
{
    // Takes m_mutex itself, so it must not be reached from code that already holds it.
    std::lock_guard lock(m_mutex);
    ++m_references;
}

void JavaStandIn::ReleaseReference(const JavaInstance&)
{
    std::lock_guard lock(m_mutex);
    // Must pair with an earlier AddReference: the count is unsigned and would wrap below zero.
    --m_references;
}

// ---- values across the bridge

JavaSideArgs JavaStandIn::toSideLocked(const JavaArgs& args)
{
    // The caller holds m_mutex, which also guards the lookup and creation of proxy peers below.
    // Each argument yields exactly one value, in order.
    JavaSideArgs out;
    out.reserve(args.size());
    for (auto& a : args)
    {
        if (auto* obj = std::get_if<JavaObjectPtr>(&a))
        {
            // An empty handle becomes the plain null, the form that Fits accepts for reference
            // types.
            if (*obj)
                out.emplace_back((*obj)->instance());
            else
                out.emplace_back(std::monostate{});
        }
        else if (auto* proxy = std::get_if<JavaProxyPtr>(&a))
        {
            if (!*proxy)
            {
                out.emplace_back(std::monostate{});
                continue;
            }
            // One Java object per proxy while Java holds it, as a Java caller would see it.
            auto peer = (*proxy)->m_peer.lock();
            if (!peer)
            {
                // The peer holds its proxy strongly and the proxy holds the peer weakly, so they
                // form no cycle. A record in m_calls is enough to keep the peer; once the last
                // holder drops it, the next pass makes a new one with a new id.
                peer = newInstanceLocked((*proxy)->javaInterface(), false);
                peer->proxy = *proxy;
                (*proxy)->m_peer = peer;
            }
            out.emplace_back(std::move(peer));
        }
        else
        {
            std::visit(
                [&](auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    // The two handle types were dealt with above and have no counterpart in
                    // JavaSideValue, so their branch must be discarded at compile time.
                    if constexpr (!std::is_same_v<T, JavaObjectPtr> && !std::is_same_v<T, JavaProxyPtr>)
                        out.emplace_back(v);
                },
                a);
        }
    }
    return out;
}

JavaValue JavaStandIn::toNative(const JavaSideValue& v)
{
    // Called without m_mutex throughout. A proxy's peer comes back as an ordinary object handle,
    // not as the proxy.
    return std::visit(
        [](auto& x) -> JavaValue {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::shared_ptr<JavaInstance>>)
            {
                if (!x)
                    return std::monostate{};
                // Class objects need the handle type that offers static calls.
                if (x->isClass)
                    return JavaObjectPtr(std::make_shared<JavaClass>(x));
                return std::make_shared<JavaObject>(x);
            }
            else
                return x;
        },
        v);
}

// ---- calls from the bridge

std::shared_ptr<JavaInstance> JavaStandIn::FindClass(const std::string& className)
{
    std::lock_guard lock(m_mutex);
    JavaCall call;
    call.kind = JavaCall::Kind::FindClass;
    call.className = className;
    // Recorded before the lookup, so a failed search shows up in Calls() too.
    m_calls.push_back(std::move(call));
    if (!m_classes.count(className))
        return nullptr;
    // One class object per name until Reset, so repeated lookups return the same instance.
    auto& obj = m_classObjects[className];
    if (!obj)
        obj = newInstanceLocked(className, true);
    return obj;
}

JavaValue JavaStandIn::dispatch(JavaCall call, bool isStatic)
{
    Method method;
    {
        std::lock_guard lock(m_mutex);
        // Copied, since the handler still needs the call, and recorded before the checks so that
        // failing calls are kept as well.
        m_calls.push_back(call);
        std::string where = call.className + "." + call.member;
        auto cls = m_classes.find(call.className);
        if (cls == m_classes.end())
            throw JavaException("java.lang.NoClassDefFoundError", call.className);
        auto& table = isStatic ? cls->second.statics : cls->second.methods;
        auto it = table.find(call.member);
        if (it == table.end())
            throw JavaException("java.lang.NoSuchMethodError",
                (isStatic ? "static " : "") + where + Signature(call.args, call.returnType));
        // Without declared parameters any arguments pass. With {Int} declared, two ints fail on
        // the count, 1 against 2, and the loop never runs.
        bool argsFit = true;
        if (it->second.params)
        {
            auto& params = *it->second.params;
            argsFit = params.size() == call.args.size();
            for (size_t i = 0; argsFit && i < params.size(); ++i)
                argsFit = Fits(params[i], call.args[i]);
        }
        if (it->second.returns != call.returnType || !argsFit)
            throw JavaException("java.lang.NoSuchMethodError",
                where + Signature(call.args, call.returnType) + " (declared to return "
                    + JavaTypeName(it->second.returns) + ")");
        // Copied out so the handler stays alive if another thread, or the handler itself,
        // redefines the method or calls Reset.
        method = it->second;
    }
    JavaSideValue result;
    if (!method.handler)
        result = DefaultOf(method.returns);
    else
    {
        try
        {
            result = method.handler(call);
        }
        catch (const JavaException&)
        {
            throw;
        }
        catch (const std::exception& e)
        {
            throw JavaException("java.lang.RuntimeException", e.what());
        }
    }
    // Checked outside the try, so a handler that returns, say, an int64_t for an Int method
    // surfaces as a logic_error and not as a Java exception.
    if (!Fits(method.returns, result))
        throw std::logic_error("JavaStandIn: the handler of " + call.className + "." + call.member
            + " returned " + SideTypeName(result) + " for " + JavaTypeName(method.returns));
    return toNative(result);
}

JavaValue JavaStandIn::CallStatic(const JavaInstance& cls, const std::string& method,
    JavaType returns, const JavaArgs& args)
{
    JavaCall call;
    call.kind = JavaCall::Kind::CallStatic;
    call.className = cls.className;
    call.member = method;
    call.returnType = returns;
    {
        // The lock ends with this block because dispatch takes the same mutex again.
        std::lock_guard lock(m_mutex);
        call.args = toSideLocked(args);
    }
    return dispatch(std::move(call), true);
}

JavaValue JavaStandIn::Call(const std::shared_ptr<JavaInstance>& object, const std::string& method,
    JavaType returns, const JavaArgs& args)
{
    JavaCall call;
    call.kind = JavaCall::Kind::Call;
    // Methods called on a class object are looked up under "java.lang.Class", not under the class
    // it names.
    call.className = object->isClass ? "java.lang.Class" : object->className;
    call.member = method;
    call.returnType = returns;
    call.target = object;
    {
        std::lock_guard lock(m_mutex);
        call.args = toSideLocked(args);
    }
    return dispatch(std::move(call), false);
}

JavaValue JavaStandIn::readField(JavaCall call, bool isStatic)
{
    JavaSideValue value;
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
        std::string where = call.className + "." + call.member;
        const std::map<std::string, JavaSideValue>* fields = nullptr;
        // Static fields need a defined class; instance fields live in the object itself, so they
        // remain readable after Reset.
        if (isStatic)
        {
            auto cls = m_classes.find(call.className);
            if (cls == m_classes.end())
                throw JavaException("java.lang.NoClassDefFoundError", call.className);
            fields = &cls->second.staticFields;
        }
        else
            fields = &call.target->fields;
        auto it = fields->find(call.member);
        // Void is refused explicitly because Fits would accept it for a null field. An int32_t
        // field read as Long fails here too.
        if (it == fields->end() || call.returnType == JavaType::Void
            || !Fits(call.returnType, it->second))
            throw JavaException("java.lang.NoSuchFieldError",
                where + " of type " + JavaTypeName(call.returnType));
        value = it->second;
    }
    return toNative(value);
}

JavaValue JavaStandIn::GetStatic(const JavaInstance& cls, const std::string& field, JavaType type)
{
    JavaCall call;
    call.kind = JavaCall::Kind::GetStatic;
    call.className = cls.className;
    call.member = field;
    call.returnType = type;
    return readField(std::move(call), true);
}

JavaValue JavaStandIn::GetInstanceField(const std::shared_ptr<JavaInstance>& object,
    const std::string& field, JavaType type)
{
    JavaCall call;
    call.kind = JavaCall::Kind::Get;
    call.className = object->className;
    call.member = field;
    call.returnType = type;
    call.target = object;
    return readField(std::move(call), false);
}

JavaValue JavaStandIn::New(const std::string& className, const JavaArgs& args)
{
    std::shared_ptr<JavaInstance> obj;
    {
        std::lock_guard lock(m_mutex);
        JavaCall call;
        call.kind = JavaCall::Kind::New;
        call.className = className;
        call.returnType = JavaType::Object;
        call.args = toSideLocked(args);
        // Arguments are recorded but not checked, and no handler runs: the new object starts
        // without fields.
        m_calls.push_back(std::move(call));
        if (!m_classes.count(className))
            throw JavaException("java.lang.ClassNotFoundException", className);
        obj = newInstanceLocked(className, false);
    }
    return toNative(obj);
}

// ---- Java code calling proxies

JavaSideValue JavaStandIn::InvokeProxy(const std::shared_ptr<JavaInstance>& object,
    const std::string& method, JavaSideArgs args)
{
    if (!object || !object->proxy)
        throw JavaException("java.lang.IllegalArgumentException", "not a native proxy");
    JavaArgs native;
    native.reserve(args.size());
    for (auto& a : args)
        native.push_back(toNative(a));
    // Called unlocked, since the native code may call back into Java.
    JavaValue result = object->proxy->Invoke(method, native);
    std::lock_guard lock(m_mutex);
    return toSideLocked({result}).front();
}

void JavaStandIn::InvokeProxyOnJavaThread(std::shared_ptr<JavaInstance> object, std::string method,
    JavaSideArgs args)
{
    // The result is dropped. The lambda is mutable so that the arguments can be moved out rather
    // than copied.
    RunOnJavaThread([this, object = std::move(object), method = std::move(method),
                        args = std::move(args)]() mutable {
        InvokeProxy(object, method, std::move(args));
    });
}

void JavaStandIn::RunOnJavaThread(std::function<void()> work)
{
    std::lock_guard lock(m_threadMutex);
    m_work.push_back(std::move(work));
    // m_running stays true while the thread idles or is stopping; work added during a stop is
    // picked up by stopJavaThread.
    if (!m_running)
        startThreadLocked();
    m_threadWake.notify_one();
}

void JavaStandIn::startThreadLocked()
{
    m_running = true;
    m_stop = false;
    // The caller holds m_threadMutex, which the new thread needs first, so m_threadId is set
    // before any work runs.
    m_thread = std::thread([this] { javaThreadMain(); });
    m_threadId = m_thread.get_id();
}

void JavaStandIn::javaThreadMain()
{
    std::unique_lock lock(m_threadMutex);
    for (;;)
    {
        m_threadWake.wait(lock, [&] { return m_stop || !m_work.empty(); });
        if (m_work.empty())
            break; // stopping, and everything handed over has run
        auto work = std::move(m_work.front());
        m_work.pop_front();
        // The item has left m_work but hasn't finished; without this flag WaitForJavaThread would
        // return too early.
        m_busy = true;
        lock.unlock();
        // An exception leaving the thread's function would terminate the process.
        try
        {
            work();
        }
        catch (const std::exception& e)
        {
            Debug::LogError(std::string("Java thread: ") + e.what());
        }
        catch (...)
        {
            Debug::LogError("Java thread: unknown error");
        }
        work = nullptr; // what it captured is released on this thread, as Java would
        // Locked again only after the captures are gone, so their destructors may hand over more
        // work, and waiters return after that release.
        lock.lock();
        m_busy = false;
        if (m_work.empty())
            m_threadIdle.notify_all();
    }
}

void JavaStandIn::WaitForJavaThread()
{
    std::unique_lock lock(m_threadMutex);
    // Work that waited here would keep m_busy set and so wait forever.
    if (std::this_thread::get_id() == m_threadId)
        throw std::logic_error("JavaStandIn: the Java thread cannot wait for itself");
    // Work added during the wait is waited for as well. With nothing queued or running it returns
    // at once.
    m_threadIdle.wait(lock, [&] { return m_work.empty() && !m_busy; });
}

std::thread::id JavaStandIn::javaThreadId() const
{
    std::lock_guard lock(m_threadMutex);
    return m_threadId;
}

void JavaStandIn::stopJavaThread()
{
    std::thread thread;
    {
        std::lock_guard lock(m_threadMutex);
        if (!m_running)
            return;
        if (std::this_thread::get_id() == m_threadId)
            throw std::logic_error("JavaStandIn: the Java thread cannot stop itself");
        m_stop = true;
        m_threadWake.notify_one();
        // Moved out so that the join happens without m_threadMutex, which the thread needs to
        // drain its queue.
        thread = std::move(m_thread);
    }
    thread.join();
    std::lock_guard lock(m_threadMutex);
    m_running = false;
    m_stop = false;
    m_threadId = {};
    // m_running was still true when that work arrived, so RunOnJavaThread started no thread for
    // it.
    if (!m_work.empty()) // handed over while the thread was ending
        startThreadLocked();
}

} // namespace engine
