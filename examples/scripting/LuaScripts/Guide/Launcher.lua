-- The launcher script (the scriptFile of the Launcher in "LauncherScene"). It gets Start,
-- with its instance table, after the entry script ran; it must define Start.
local Launcher = {}

function Launcher:Start()
    print("Launcher: Start")
    -- Focus changes and deep links reach Framework/AppEvent/AppEvent.lua from now on.
    Native.AppEvent.Instance:Init()

    -- A packaged text resource (PACKAGE/Resources/motd.txt) and a text asset from a bundle
    -- (StreamingAssets/AssetBundle/texts.data, made by `tessary pack bundle`).
    print("Launcher: " .. Engine.Resources.LoadText("motd"))
    local bundle = Native.UnityIOExtension.LoadAssetBundle("texts.data")
    print("Launcher: " .. bundle:LoadAsset("credits.txt", Engine.TextAsset).text)

    -- Files the game writes go below the persistent-data folder (tessary run --data DIR).
    local path = Engine.Application.persistentDataPath .. "/notes.txt"
    local file = assert(io.open(path, "w"))
    file:write("started\n")
    file:close()

    Engine.SceneManager.LoadScene("Game")
end

return Launcher
