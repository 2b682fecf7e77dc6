// Script face of the engine's web request: Engine.WebRequest, an Engine.AsyncOperation, so a
// script routine may yield a sent request to wait until it has finished.
//
//   local req = Engine.WebRequest.Get(url)
//   req:SetRequestHeader("Range", "bytes=100-")
//   coroutine.yield(req:SendWebRequest())
//   if req.result == Engine.WebRequest.Result.Success then use(req.body) end
//
// `body` is the held body as a byte string; `text` is it as UTF-8 without a byte-order mark.
#include "lua/Lua.h"
#include "web/WebRequest.h"

LUA_BINDINGS(WebRequest)
{
    using engine::WebRequest;
    using Result = WebRequest::Result;
    lua::Class<WebRequest, engine::AsyncOperation>(L, "Engine.WebRequest")
        .Enum<Result>("Result",
            {{"InProgress", Result::InProgress}, {"Success", Result::Success},
                {"ConnectionError", Result::ConnectionError},
                {"ProtocolError", Result::ProtocolError},
                {"DataProcessingError", Result::DataProcessingError}})
        .Static("Get", &WebRequest::Get)
        .Property("url", [](const WebRequest& r) { return r.url(); })
        .Method("SetRequestHeader", &WebRequest::SetRequestHeader)
        .Property("stallTimeout", &WebRequest::stallTimeout, &WebRequest::SetStallTimeout)
        .Method("SendWebRequest", &WebRequest::SendWebRequest)
        .Method("Abort", &WebRequest::Abort)
        .Method("GetResponseHeader",
            [](const WebRequest& r, std::string_view name) { return r.GetResponseHeader(name); })
        .Property("result", &WebRequest::result)
        .Property("isFailed", &WebRequest::isFailed)
        .Property("responseCode", &WebRequest::responseCode)
        .Property("error", [](const WebRequest& r) { return r.error(); })
        .Property("contentLength", &WebRequest::contentLength)
        .Property("downloadedBytes", &WebRequest::downloadedBytes)
        .Property("body", [](const WebRequest& r) { return std::string(r.body()); })
        .Property("text", &WebRequest::text);
}
