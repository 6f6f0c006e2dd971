"""Writes assets/scenes/MainMenu.json: the menu scene with every front-end screen as a panel of
one canvas (main menu, garage, level selection, settings, the pop-ups, the loading screen).

Run from anywhere: python3 scripts/scenes/main_menu.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # the panel modules are imported; leave no caches in the tree

import garage  # noqa: E402
import level_selection  # noqa: E402
from widgets import (PALETTE, button, component, image, label, menu_screen, obj, progress_bar, rect, ref,  # noqa: E402
                     screen_canvas, show, stretch, text, wire, write_scene)

ASSETS = os.path.join(HERE, "..", "..", "assets")
SCENE = os.path.join(ASSETS, "scenes", "MainMenu.json")
GAMEPLAY_SCENE = "Gameplay"
DIMMER = [0, 0, 0, 0.65]
BUTTON_CLIP = "button"      # assets/audio/button.wav
MUSIC_CLIP = "menu_music"   # assets/audio/menu_music.ogg
COIN_SPRITE = "coin"        # assets/textures/coin.png, drawn by scripts/make_coin_sprite.py


def menu_call(op, arg=None):
    return wire("MenuManager", "MenuManager", op, arg)


def main_menu_call(op, arg=None):
    return wire("MainMenuPanel", "MainMenuUIController", op, arg)


def card(name, pos, size, children, anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    """A panel-coloured box holding a few widgets."""
    return obj(name, [rect(pos, size, anchor, anchor, pivot), image(PALETTE["panel"])], children)


def grows():
    """A pop-up window grows open when shown; its close buttons call `Cancel`, which shrinks it
    and then hides the pop-up (the window's parent). It starts shrunk, so the first opening grows
    like every later one."""
    return component("TweenScaling", _fromSize=[0, 0, 0], _toSize=[1, 1, 1], speed=0.3, close_Speed=0.2,
                     openEasingType="OutBack", closeEasingType="InBack")


def close_window(window_id):
    return wire(window_id, "TweenScaling", "Cancel")


def window(window_id, size, children):
    # Opaque, unlike the panel colour elsewhere: the screen behind must not ghost through.
    opaque = PALETTE["panel"][:3] + [1]
    content = obj("Window", [rect(size=size), image(opaque), grows()], children, id=window_id)
    content["transform"] = {"scale": [0, 0, 0]}
    return content


# ---- Main menu ---------------------------------------------------------------------------------

def name_entry():
    field_text = obj("Text", [stretch(24), text("", 44, align="MiddleLeft", ellipsis=True)], id="nameInputText")
    underline = obj("Underline", [rect((0, 0), (0, 6), (0, 0), (1, 0), (0.5, 0)),
                                  image(PALETTE["accent"], raycast=False)])
    field = obj("NameInput", [
        rect((170, 0), (640, 100)),
        image(PALETTE["panel"]),
        component("InputField", text="", textComponent=ref("nameInputText", "Text"),
                  onEndEdit=[main_menu_call("EnterName")]),
    ], [field_text, underline], id="nameInput")
    caption = label("Caption", "YOUR NAME", pos=(-340, 0), size=(360, 100), font=40,
                    color=PALETTE["muted"], align="MiddleRight")
    return obj("NameEntry", [rect((0, 150), (1200, 120))], [caption, field])


def main_menu_panel():
    player = card("PlayerCard", (50, -50), (560, 110), [
        label("PlayerName", "You", size=(500, 100), font=48, align="MiddleLeft", id="playerName", ellipsis=True),
    ], anchor=(0, 1), pivot=(0, 1))
    coins = card("CoinsCard", (-50, -50), (400, 110), [
        obj("CoinIcon", [rect((-130, 0), (70, 70)), image(sprite=COIN_SPRITE, raycast=False)]),
        label("TotalCoins", "0", pos=(40, 0), size=(240, 100), font=56, align="MiddleLeft",
              id="totalCoins"),
    ], anchor=(1, 1), pivot=(1, 1))
    title = label("Title", "QUORBEK FIGHT", pos=(0, 300), size=(1500, 160), font=112,
                  color=PALETTE["accent"])
    play = button("PlayButton", "PLAY", [menu_call("MainMenuPlayButtonPressed")],
                  pos=(0, -40), size=(600, 150), font=68, id="mainMenuPlay")
    row_y, row_size = -240, (400, 120)
    settings = button("SettingsButton", "SETTINGS", [main_menu_call("Setting"), show("SettingsPanel")],
                      pos=(-660, row_y), size=row_size, color=PALETTE["accentDark"])
    free_coins = button("FreeCoinsButton", "FREE COINS", [main_menu_call("ShowRewrdedVideo", "FreeCoins")],
                        pos=(-220, row_y), size=row_size, color=PALETTE["good"])
    rate_us = button("RateUsButton", "RATE US", [main_menu_call("RateUS"), show("rateUsPopup")],
                     pos=(220, row_y), size=row_size, color=PALETTE["accentDark"])
    more_games = button("MoreGamesButton", "MORE GAMES", [main_menu_call("MoreGames")],
                        pos=(660, row_y), size=row_size, color=PALETTE["accentDark"])
    # Shown by the controller while progress cannot be saved (a read-only or full disk).
    save_notice = label("SaveNotice", "PROGRESS CANNOT BE SAVED", pos=(0, -420), size=(1200, 70), font=36,
                        color=PALETTE["star"], id="saveNotice")
    save_notice["active"] = False
    controller = component(
        "MainMenuUIController",
        MainMenuPanel=ref("MainMenuPanel"),
        unlockNextLevelPanel=ref("unlockNextLevelPanel"),
        congratsPopup=ref("congratsPopup"),
        LevelSelectionPanel=ref("LevelSelectionPanel"),
        totalCoins=ref("totalCoins", "Text"),
        playerName=ref("playerName", "Text"),
        mainInputField=ref("nameInput", "InputField"),
        saveNotice=ref("saveNotice"))
    # The content slides in whenever the panel is shown.
    slide = component("TweenPosition", speed=0.4, close_Speed=0.3, openEasingType="OutCubic",
                      closeEasingType="InCubic", transitionInType="SlideFromLeft",
                      transitionOutType="SlideOutToRight")
    content = obj("Content", [stretch(), slide],
                  [player, coins, title, name_entry(), play, settings, free_coins, rate_us, more_games,
                    save_notice])
    # The back key asks before it quits.
    keys = menu_screen(first="mainMenuPlay", on_cancel=[menu_call("ButtonSound"), show("quitPopup")])
    return obj("MainMenuPanel", [stretch(), controller, keys], [content], id="MainMenuPanel")


# ---- Settings ----------------------------------------------------------------------------------

SETTING_ROW = (720, 120)      # each row of the two columns: a caption and its control
CONTROL_POS, CONTROL_SIZE = (190, 0), (300, 100)
LEFT, RIGHT = -370, 370


def setting_call(op, arg=None):
    return wire("SettingsPanel", "Setting", op, arg)


def setting_row(name, caption, pos, control):
    return obj(name, [rect(pos, SETTING_ROW)], [
        label("Caption", caption, pos=(-170, 0), size=(360, 110), font=40, align="MiddleLeft"),
        control])


def switch_row(name, caption, pos, setting_op, field_ids, values=("true", "false")):
    """A caption and a pair of buttons in one place: "ON" while the switch is on, "OFF" while it
    is off. Pressing the visible one turns the switch the other way: "ON" passes values[0],
    "OFF" values[1]."""
    on_id, off_id = field_ids
    on = button("On", "ON", [setting_call(setting_op, values[0])], pos=CONTROL_POS, size=CONTROL_SIZE,
                color=PALETTE["good"], id=on_id)
    off = button("Off", "OFF", [setting_call(setting_op, values[1])], pos=CONTROL_POS, size=CONTROL_SIZE,
                 color=PALETTE["locked"], id=off_id)
    return obj(name, [rect(pos, SETTING_ROW)], [
        label("Caption", caption, pos=(-170, 0), size=(360, 110), font=40, align="MiddleLeft"),
        on, off])


def slider_row(name, caption, pos, slider_id, setting_op, low, high, start):
    slider = obj("Slider", [
        rect(CONTROL_POS, (300, 50)),
        component("Slider", minValue=low, maxValue=high, value=start, fillRect=ref(slider_id + "Fill"),
                  handleRect=ref(slider_id + "Handle"), onValueChanged=[setting_call(setting_op)]),
    ], [
        obj("Background", [stretch(), image(PALETTE["backdrop"])]),
        obj("Fill", [rect(size=(0, 0)), image(PALETTE["accent"], raycast=False)], id=slider_id + "Fill"),
        obj("Handle", [rect(size=(40, 76)), image(PALETTE["text"], raycast=False)], id=slider_id + "Handle"),
    ], id=slider_id)
    return setting_row(name, caption, pos, slider)


def window_size_row(pos):
    size_button = button("Button", "", [setting_call("NextWindowSize")], pos=CONTROL_POS, size=CONTROL_SIZE,
                         color=PALETTE["accentDark"], font=36)
    size_button["children"][0]["id"] = "windowSizeText"
    return setting_row("WindowSize", "WINDOW", pos, size_button)


# One line that says what the game sends over the network, there from the first start.
NETWORK_NOTE = "Network: each start asks the ad server and the house-ad host. Ads are sandboxed test ads."


def settings_panel():
    content = window("settingsWindow", (1640, 1000), [
        label("Title", "SETTINGS", pos=(0, 420), size=(900, 110), font=72, color=PALETTE["accent"]),
        switch_row("Sound", "SOUND", (LEFT, 280), "SoundVolume", ("soundOn", "soundOff")),
        slider_row("SoundLevel", "VOLUME", (LEFT, 160), "soundVolumeSlider", "EffectsLevel", 0, 1, 1),
        switch_row("Music", "MUSIC", (LEFT, 40), "MusicVolume", ("musicOn", "musicOff")),
        slider_row("MusicLevel", "VOLUME", (LEFT, -80), "musicVolumeSlider", "MusicLevel", 0, 1, 1),
        slider_row("Sensitivity", "STICK", (LEFT, -200), "sensitivitySlider", "TouchSensitivity", 0.1, 2, 1),
        switch_row("Fullscreen", "FULLSCREEN", (RIGHT, 280), "FullscreenSwitch", ("fullscreenOn", "fullscreenOff"),
                   values=("false", "true")),
        window_size_row((RIGHT, 160)),
        switch_row("Network", "NETWORK", (RIGHT, 40), "NetworkSwitch", ("networkOn", "networkOff")),
        switch_row("Reminder", "REMINDER", (RIGHT, -80), "ReminderSwitch", ("reminderOn", "reminderOff")),
        setting_row("Controls", "KEYS", (RIGHT, -200),
                    button("Button", "CONTROLS", [menu_call("ButtonSound"), show("ControlsPanel")],
                           pos=CONTROL_POS, size=CONTROL_SIZE, color=PALETTE["accentDark"], font=36)),
        label("NetworkNote", NETWORK_NOTE, pos=(0, -320), size=(1500, 90), font=30, color=PALETTE["muted"]),
        button("CloseButton", "DONE", [menu_call("CancelSetting"), close_window("settingsWindow")],
               pos=(0, -420), size=(360, 110), id="settingsDone"),
    ])
    def pair(name):
        return [ref(name + "On", "Button"), ref(name + "Off", "Button")]
    setting = component("Setting",
                        soundButton=pair("sound"),
                        musicButton=pair("music"),
                        sensitivitySlider=ref("sensitivitySlider", "Slider"),
                        soundVolumeSlider=ref("soundVolumeSlider", "Slider"),
                        musicVolumeSlider=ref("musicVolumeSlider", "Slider"),
                        fullscreenButton=pair("fullscreen"),
                        windowSizeText=ref("windowSizeText", "Text"),
                        networkButton=pair("network"),
                        reminderButton=pair("reminder"))
    return obj("SettingsPanel", [stretch(), image(DIMMER), setting, menu_screen(cancel="settingsDone")], [content],
               id="SettingsPanel", active=False)


# ---- Controls ----------------------------------------------------------------------------------

# The moves a player can put on other keys, by the key the game reads them with (the fight's
# buttons and the movement keys; the arrow keys always walk too).
BINDABLE_MOVES = [
    ("WALK FORWARD", "w"), ("WALK BACK", "s"), ("WALK LEFT", "a"), ("WALK RIGHT", "d"),
    ("PUNCH", "j"), ("KICK", "k"), ("COMBO 1", "u"), ("COMBO 2", "i"), ("BLOCK", "l"), ("WEAPON", "o"),
]


def controls_panel():
    rows = []
    half = (len(BINDABLE_MOVES) + 1) // 2
    for i, (caption, _) in enumerate(BINDABLE_MOVES):
        x, y = (LEFT if i < half else RIGHT), 260 - (i % half) * 120
        key_button = button("Button", "", [wire("ControlsPanel", "ControlsScreen", "Rebind", i)],
                            pos=CONTROL_POS, size=CONTROL_SIZE, color=PALETTE["accentDark"])
        key_button["children"][0]["id"] = f"keyLabel{i}"
        rows.append(setting_row(f"Move{i}", caption, (x, y), key_button))
    content = window("controlsWindow", (1640, 1000), [
        label("Title", "CONTROLS", pos=(0, 420), size=(900, 110), font=72, color=PALETTE["accent"]),
        *rows,
        label("Hint", "", pos=(0, -320), size=(1500, 80), font=36, color=PALETTE["muted"], id="controlsHint"),
        button("ResetButton", "RESET KEYS", [wire("ControlsPanel", "ControlsScreen", "ResetKeys")],
               pos=(-230, -420), size=(400, 110), color=PALETTE["locked"]),
        button("CloseButton", "DONE", [menu_call("ButtonSound"), close_window("controlsWindow")],
               pos=(230, -420), size=(400, 110), id="controlsDone"),
    ])
    screen = component("ControlsScreen", gameKeys=[key for _, key in BINDABLE_MOVES],
                       keyLabels=[ref(f"keyLabel{i}", "Text") for i in range(len(BINDABLE_MOVES))],
                       hint=ref("controlsHint", "Text"))
    keys = menu_screen(cancel="controlsDone")
    return obj("ControlsPanel", [stretch(), image(DIMMER), screen, keys], [content], id="ControlsPanel", active=False)


# ---- Pop-ups -----------------------------------------------------------------------------------

def popup(popup_id, name, title, message, buttons):
    """A dimmed screen that takes every touch, with a window of a title, a message and buttons
    along its bottom. The back key presses the last button (the one that declines)."""
    spacing = 440
    first_x = -spacing * (len(buttons) - 1) / 2
    placed = [button(b_name, caption, clicks, pos=(first_x + i * spacing, -170), size=(400, 110),
                     color=color, id=popup_id + b_name)
              for i, (b_name, caption, clicks, color) in enumerate(buttons)]
    declines = placed[-1]["id"]
    content = window(popup_id + "Window", (1000, 560), [
        label("Title", title, pos=(0, 170), size=(900, 110), font=64, color=PALETTE["accent"]),
        label("Message", message, pos=(0, 20), size=(900, 140), font=40),
        *placed,
    ])
    keys = menu_screen(cancel=declines, first=declines)
    return obj(name, [stretch(), image(DIMMER), keys], [content], id=popup_id, active=False)


def popups():
    def closes(popup_id):
        return close_window(popup_id + "Window")

    def ok(popup_id):
        return [("OkButton", "OK", [menu_call("ButtonSound"), closes(popup_id)], None)]

    watch = wire("LevelSelectionPanel", "LevelSelectionUIController", "WatchAdToUnlockNextLevel",
                 "UnlockNextLevel")
    unlock = popup("unlockNextLevelPanel", "UnlockNextLevelPanel", "UNLOCK NEXT LEVEL",
                   "Watch a video to open the next level.", [
                       ("WatchButton", "WATCH", [watch], PALETTE["good"]),
                       ("CloseButton", "NO THANKS", [menu_call("ButtonSound"), closes("unlockNextLevelPanel")],
                        PALETTE["locked"]),
                   ])
    rate = popup("rateUsPopup", "RateUsPopup", "ENJOYING THE FIGHT?",
                 "Tell us on the store: it helps a lot.", [
                     ("RateNowButton", "RATE NOW", [main_menu_call("RateUsNow"), closes("rateUsPopup")],
                      PALETTE["good"]),
                     ("NotNowButton", "NOT NOW", [main_menu_call("RateUSNotNow"), closes("rateUsPopup")],
                      PALETTE["locked"]),
                 ])
    congrats = popup("congratsPopup", "CongratsPopup", "CONGRATULATIONS!",
                     "You got 50 free coins.", ok("congratsPopup"))
    no_video = popup("rewardedVideoNotAvailablePanel", "RewardedVideoNotAvailablePanel", "NO VIDEO",
                     "No video is ready right now. Please try again later.",
                     ok("rewardedVideoNotAvailablePanel"))
    # Asked by the back key on the main menu; NO (and the back key again) keeps playing.
    quit_question = popup("quitPopup", "QuitPopup", "QUIT QUORBEK FIGHT?", "", [
        ("YesButton", "YES", [menu_call("QuitGame")], PALETTE["locked"]),
        ("NoButton", "NO", [menu_call("ButtonSound"), closes("quitPopup")], PALETTE["good"]),
    ])
    # Later pop-ups draw on top: the no-video notice can open over the unlock offer.
    return [unlock, rate, congrats, no_video, quit_question]


# ---- Loading screen ----------------------------------------------------------------------------

def loading_screen():
    bar = progress_bar("LoadingBar", (0, -60), (1100, 60), "loadingBar", "loadingFill")
    loader = component("SceneLoader", loadingBar=ref("loadingBar", "Slider"), scene=GAMEPLAY_SCENE,
                       loadingText=ref("loadingText", "Text"))
    # A screen of its own, so the menu keys leave the screens under it alone.
    return obj("Loading", [stretch(), image(PALETTE["backdrop"]), loader, menu_screen()], [
        label("Title", "GET READY", pos=(0, 160), size=(1200, 140), font=96, color=PALETTE["accent"]),
        bar,
        label("LoadingText", "Loading Progress: 0%", pos=(0, -170), size=(1100, 90), font=48,
              id="loadingText"),
    ], id="loading", active=False)


# ---- The scene ---------------------------------------------------------------------------------

def canvas():
    return obj("Canvas", [
        screen_canvas(),
        component("RectTransform"),
    ], [
        obj("Backdrop", [stretch(), image(PALETTE["backdrop"], raycast=False)]),
        main_menu_panel(),
        garage.panel(),
        level_selection.panel(),
        settings_panel(),
        controls_panel(),
        *popups(),
        loading_screen(),
    ], id="Canvas")


def menu_manager():
    manager = component(
        "MenuManager",
        MainMenuPanel=ref("MainMenuPanel"),
        LevelSelectionPanel=ref("LevelSelectionPanel"),
        VehicleSelectionPanel=ref("VehicleSelectionPanel"),
        loading=ref("loading"),
        camera3D=ref("camera3D"),
        camera2D=ref("camera2D"),
        rewardedVideoNotAvailablePanel=ref("rewardedVideoNotAvailablePanel"))
    sounds = component("SoundManager", buttonSound=BUTTON_CLIP, bgMusic=ref("backgroundMusic"))
    return obj("MenuManager", [manager, component("AudioSource"), sounds], id="MenuManager")


def scene():
    return [
        # First, so the first-run values are in place before any panel reads them.
        obj("Constants", [component("Constants")], id="constants"),
        menu_manager(),
        obj("Camera3D", [], id="camera3D"),
        obj("Camera2D", [], id="camera2D"),
        # A looping source that plays while its object is active; the sound manager shows it at
        # its start when the music is on, so a first run (music off) never starts it.
        obj("BackgroundMusic", [component("AudioSource", clip=MUSIC_CLIP, loop=True, playOnAwake=True)],
            id="backgroundMusic", active=False),
        canvas(),
    ]


if __name__ == "__main__":
    write_scene(SCENE, scene())
