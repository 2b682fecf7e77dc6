-- Stand-in of the game's event-menu script for the checks package: it reads its menu's data
-- through "luaBehaviour" and runs the entries triggered on Awake whose actions play a UIAnim
-- sequence (or complete it at once); other triggers and actions are the game's.
local GenericEventMenu = {}

local Trigger = Native.GenericEventMenuItem.TriggerType
local Kind = Native.GenericEventConfig.ConfigType

function GenericEventMenu:Awake()
    self.fired = {}
    for _, item in ipairs(self.luaBehaviour.menuItems) do
        if not item.mute and item.triggerType == Trigger.Awake then
            for _, config in ipairs(item.configs) do
                if not config.mute and config.configType == Kind.UIAnim and config.uiAnim then
                    if config.uiAnimForceComplete then
                        config.uiAnim:ForceCompleteSequenceByIndex(config.uiAnimSeqIdx)
                    else
                        config.uiAnim:PlaySequence(config.uiAnimSeqIdx)
                    end
                    self.fired[#self.fired + 1] = item.name
                    if config.onlyOnce then config.mute = true end
                end
            end
        end
    end
end

return GenericEventMenu
