#pragma once
// The Lua binding layer over LuaJIT.
//
// Binding a class (one wrap_<Class>.cpp beside the class):
//
//     #include "lua/Lua.h"
//     #include "Framework/Foo/Foo.h"
//
//     LUA_BINDINGS(Foo)  // runs in every new lua::State
//     {
//         using tessary::Foo;
//         lua::Class<Foo, tessary::FooBase>(L, "Native.Foo")      // base: inherited members
//             .Constructor<std::string>()                        // Native.Foo("a")
//             .Static("Instance", &Foo::Instance)                // Native.Foo.Instance()
//             .StaticProperty("count", &Foo::count, &Foo::set_count)
//             .StaticField("_KEY", &Foo::_KEY)                   // Native.Foo._KEY = "k"
//             .Method("Load", &Foo::Load, lua::Defaults(false))  // foo:Load("p") == Load("p", false)
//             .Method("Add", &Foo::AddInt)                       // overloads: picked by the
//             .Method("Add", &Foo::AddText)                      //   Lua argument types
//             .Method("TryGet", &Foo::TryGet)                    // bool TryGet(int, std::string& out)
//                                                                //   -> ok, out = foo:TryGet(1)
//             .Property("name", &Foo::name, &Foo::set_name)      // foo.name = "x"
//             .Field("layer", &Foo::layer)
//             .Enum<Foo::Kind>("Kind", {{"A", Foo::Kind::A}, {"B", Foo::Kind::B}})
//             .Method("OnDone", [](Foo& self, std::function<void(int)> cb) { self.OnDone(cb); });
//     }
//
// Values (numbers, strings, std::u16string, vectors, maps, optionals, engine::Vector3...,
// std::function) are converted; other classes travel as proxies (see lua/Stack.h). A C++
// exception in a bound call becomes a Lua error "Foo.Load: <what()>"; a Lua error in a call
// from C++ becomes lua::Error with the message and a traceback.
#include "lua/Callable.h"
#include "lua/Class.h"
#include "lua/Stack.h"
#include "lua/State.h"
#include "lua/Utf.h"
