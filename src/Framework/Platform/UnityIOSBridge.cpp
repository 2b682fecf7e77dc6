#include "Framework/Platform/UnityIOSBridge.h"

#include "Framework/Platform/MainThreadHandOver.h"
#include "Framework/Platform/NativeMessage.h"
#include "engine/Log.h"

namespace tessary {

void UnityIOSBridge::OnNativeMessage(const std::string& message)
{
    DeliverNativeMessage(luaNativeMessage, nativeMsgMethod, message);
}

void UnityIOSBridge::OnIOSBackgroundDownloadFinish(unsigned char result)
{
    engine::Debug::Log("ios background download finish ");
    // finishCallback is script state: it is read on the main thread only.
    MainThreadHandOver::Post([ok = result != 0] {
        if (finishCallback)
            finishCallback(ok);
    });
}

} // namespace tessary
