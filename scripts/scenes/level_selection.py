"""The level-selection panel of the menu scene: twelve level buttons, the coins, a back button
and the entry to the unlock-next-level offer. main_menu.py places `panel()` under its canvas.

A level button's direct children are read by position by LevelSelectionUIController:
0 the open look (its AnimationToggle is the highlight of the highest open level), 2 and 4 the
locked look, 6 the row of star slots. 1, 3 and 5 are plain decoration; 3 and 5 come after the
lock shade, so the level number and the star tray show on locked buttons too. Every button
starts locked; the controller opens them.
"""
from widgets import PALETTE, button, component, hung_from_top, image, label, menu_screen, obj, rect, ref, show, stretch, \
    text, wire

PANEL = "LevelSelectionPanel"
LEVELS = 12
COLUMNS = 6
BUTTON_SIZE = (250, 290)
GAP = 50
STAR_SLOTS = 3
EMPTY_STAR = "star_off"
EARNED_STAR = "star_on"
OFFER_POPUP = "unlockNextLevelPanel"  # the main menu's pop-up with the watch button


def grid_position(index):
    row, column = divmod(index, COLUMNS)
    step_x, step_y = BUTTON_SIZE[0] + GAP, BUTTON_SIZE[1] + GAP
    x = (column - (COLUMNS - 1) / 2) * step_x
    y = 40 + (0.5 - row) * step_y
    return (x, y)


def open_look(number):
    """Child 0: the open level's face; it blinks while it is the highest open level."""
    look_id = f"Level{number}Open"
    glow = obj("Glow", [stretch(-10), image([1.0, 0.82, 0.2, 0.35], raycast=False)],
               id=f"Level{number}Glow", active=False)
    highlight = {"type": "AnimationToggle", "enabled": False, "fields": {
        "interval": 0.45, "onObject": ref(glow["id"]), "graphic": ref(look_id, "Image"),
        "onColor": [1.0, 0.68, 0.25, 1], "offColor": PALETTE["accent"]}}
    return obj("Open", [stretch(), image(PALETTE["accent"], raycast=False), highlight],
               children=[glow], id=look_id, active=False)


def star_row():
    """Child 6: the star slots, left to right."""
    slots = [obj(f"Star{k + 1}", [rect(((k - (STAR_SLOTS - 1) / 2) * 70, 0), (60, 60)),
                                  image(sprite=EMPTY_STAR, raycast=False)])
             for k in range(STAR_SLOTS)]
    return obj("Stars", [rect((0, -108), (230, 64))], children=slots)


def level_button(index):
    number = index + 1
    children = [
        open_look(number),                                                           # 0
        obj("Shine", [rect((0, 72), (250, 145)), image([1, 1, 1, 0.10], raycast=False)]),  # 1
        obj("LockShade", [stretch(), image(PALETTE["locked"], raycast=False)]),      # 2
        obj("Title", [stretch()], children=[                                          # 3
            obj("Caption", [rect((0, 113), (230, 50)), text("LEVEL", 36)]),
            obj("Number", [rect((0, 30), (230, 120)), text(str(number), 110)])]),
        obj("LockIcon", [rect((0, -45), (200, 58)), image(PALETTE["backdrop"], raycast=False)],
            children=[obj("Text", [stretch(), text("LOCKED", 36, PALETTE["muted"])])]),  # 4
        obj("StarTray", [rect((0, -108), (230, 70)), image([0, 0, 0, 0.35], raycast=False)]),  # 5
        star_row(),                                                                  # 6
    ]
    clicks = [wire(PANEL, "LevelSelectionUIController", "OnLevelClicked", index),
              wire("MenuManager", "MenuManager", "LevelSelected")]
    return obj(f"Level{number}", [rect(grid_position(index), BUTTON_SIZE), image(PALETTE["panel"]),
                                  component("Button", onClick=clicks, interactable=False)],
               children=children, id=f"Level{number}")


def coins_display():
    return obj("Coins", [rect((760, 460), (320, 90)), image(PALETTE["panel"])],
               children=[label("Caption", "COINS", pos=(-70, 0), size=(160, 80), font=36,
                               color=PALETTE["star"]),
                         label("Value", "0", pos=(70, 0), size=(160, 80), font=48,
                               id="LevelSelectionCoins")])


def panel():
    levels = [level_button(i) for i in range(LEVELS)]
    back = button("BackButton", "BACK",
                  [wire("MenuManager", "MenuManager", "LevelSelectionBackButtonPressed")],
                  pos=(-790, 460), size=(240, 100), font=44, id="LevelSelectionBack")
    unlock = button("UnlockNextLevelButton", "UNLOCK NEXT LEVEL",
                    [wire(PANEL, "LevelSelectionUIController", "Setting"),
                     show(OFFER_POPUP)],
                    pos=(0, -430), size=(700, 120), color=PALETTE["good"], font=48,
                    id="UnlockNextLevelButton")
    controller = component("LevelSelectionUIController",
                           levels=[ref(level["id"], "Button") for level in levels],
                           starSprite=EARNED_STAR,
                           totalCoins=ref("LevelSelectionCoins", "Text"),
                           unlockNextLevelButton=ref("UnlockNextLevelButton", "Button"))
    keys = menu_screen(cancel="LevelSelectionBack", first=levels[0]["id"])
    return obj(PANEL, [stretch(), image(PALETTE["backdrop"]), controller, keys], id=PANEL, active=False,
               children=[
                   hung_from_top(obj("Title", [rect((0, 460), (900, 110)), text("SELECT LEVEL", 72)])),
                   hung_from_top(back),
                   hung_from_top(coins_display()),
                   obj("Levels", [stretch()], children=levels),
                   unlock,
               ])
