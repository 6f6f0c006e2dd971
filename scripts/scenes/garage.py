"""The garage panel of the menu scene: one fighter on show with name, price, speed and handling,
buy or play, the coins and the player's name, and the garage's own not-enough-coins pop-up.
main_menu.py places `panel()` under its canvas.

Each fighter's display carries its own previous/next arrows, so an arrow can name the
neighbour it shows (VehicleToShow takes the fighter's index); the first fighter has no
previous arrow and the last no next arrow, so browsing stops at both ends.
"""
from widgets import PALETTE, button, component, hung_from_top, image, label, menu_screen, obj, rect, ref, show, hide, \
    stretch, text, wire

PANEL = "VehicleSelectionPanel"
CONTROLLER = "VehicleSelectionController"

# Fighter 0 is free. Speed and handling are bar fills from 0 to 1; brake is kept for the
# record only. Dearer fighters are stronger overall, each with its own leaning.
FIGHTERS = [
    {"name": "ROOK MALONE", "style": "Street brawler", "price": 0,
     "speed": 0.55, "handling": 0.50, "brake": 0.50, "color": [0.78, 0.30, 0.22, 1]},
    {"name": "VEXA STORM", "style": "Kickboxer", "price": 200,
     "speed": 0.80, "handling": 0.55, "brake": 0.60, "color": [0.55, 0.30, 0.80, 1]},
    {"name": "TANK IVANOV", "style": "Wrestler", "price": 400,
     "speed": 0.45, "handling": 0.85, "brake": 0.70, "color": [0.25, 0.50, 0.75, 1]},
    {"name": "JIN KAZE", "style": "Martial artist", "price": 650,
     "speed": 0.90, "handling": 0.80, "brake": 0.80, "color": [0.20, 0.65, 0.55, 1]},
    {"name": "DRE \"HAMMER\" COLE", "style": "Heavyweight boxer", "price": 1000,
     "speed": 0.75, "handling": 1.00, "brake": 0.90, "color": [0.85, 0.65, 0.15, 1]},
]

STAGE_X = -330  # the fighter stands left of centre, the stats sit on the right
# Fighter N's portrait is the picture "portrait_fighter_N", which the window draws from the
# fighter's own figure (FigurePortrait), a texel a design pixel, turned toward the stats.
PORTRAIT_TEXTURE = "portrait_fighter_{}"
PORTRAIT_SIZE = (455, 520)
PORTRAIT_TURN = -35
FIGHTER_LEGS = [0.12, 0.12, 0.16, 1]


def figure(stats):
    """Fighter `stats`' Figure, the same in the arena and in its garage portrait."""
    return component("Figure", bodyColor=stats["color"], legColor=FIGHTER_LEGS)
POPUP = "InsufficientCoinsPopup"


def fid(index, part):
    return f"Fighter{index}{part}"


def arrow(name, caption, index, target, x):
    clicks = [wire(PANEL, CONTROLLER, "Setting"), wire(PANEL, CONTROLLER, "VehicleToShow", target)]
    return button(name, caption, clicks, pos=(x, 0), size=(110, 160), font=72,
                  color=PALETTE["panel"], id=fid(index, name))


def badge(name, caption, pos, size, color, font, index, shown):
    return obj(name, [rect(pos, size), image(color, raycast=False)],
               children=[obj("Text", [stretch(), text(caption, font)])],
               id=fid(index, name), active=shown)


def fighter(index, stats):
    owned_at_start = index == 0
    children = [
        obj("Portrait", [rect((0, -45), PORTRAIT_SIZE), image(PALETTE["panel"], raycast=False)],
            children=[obj("Figure", [
                stretch(), component("RawImage", texture=PORTRAIT_TEXTURE.format(index), raycastTarget=False),
                figure(stats),
                component("FigurePortrait", texture=PORTRAIT_TEXTURE.format(index), texels=list(PORTRAIT_SIZE),
                          turn=PORTRAIT_TURN)])]),
        label("Name", stats["name"], pos=(0, 330), size=(760, 90), font=64),
        label("Style", stats["style"], pos=(0, 265), size=(760, 60), font=40, color=PALETTE["muted"]),
        badge("Lock", "LOCKED", (0, -45), (460, 120), [0.05, 0.05, 0.08, 0.80], 56, index,
              not owned_at_start),
        badge("Owned", "OWNED", (0, -350), (300, 70), PALETTE["good"], 40, index, owned_at_start),
        badge("PriceTag", f"{stats['price']} COINS", (0, -350), (360, 70), PALETTE["accentDark"],
              40, index, not owned_at_start),
    ]
    if index > 0:
        children.append(arrow("Previous", "<", index, index - 1, -330))
    if index < len(FIGHTERS) - 1:
        children.append(arrow("Next", ">", index, index + 1, 330))
    return obj(f"Fighter{index}", [rect((STAGE_X, 0), (800, 760))], children=children,
               id=fid(index, ""), active=owned_at_start)


def bar(name, caption, fill, y):
    """A stat bar; the controller sets the fill of its "Fill" image."""
    return obj(name, [rect((560, y), (620, 110))], children=[
        label("Caption", caption, pos=(0, 30), size=(620, 50), font=40, align="MiddleLeft"),
        obj("Track", [rect((0, -25), (620, 36)), image(PALETTE["locked"], raycast=False)]),
        obj("Fill", [rect((0, -25), (620, 36)),
                     image(PALETTE["accent"], raycast=False, fillAmount=fill,
                           fillMethod="Horizontal")], id=f"{name}Fill"),
    ])


def top_bar():
    back = button("BackButton", "BACK",
                  [wire("MenuManager", "MenuManager", "VehicleSelectionBackButtonPressed")],
                  pos=(-790, 460), size=(240, 100), id="GarageBack")
    name = label("PlayerName", "You", pos=(-420, 460), size=(440, 90), font=48,
                 align="MiddleLeft", id="GaragePlayerName", ellipsis=True)
    coins = obj("Coins", [rect((760, 460), (320, 90)), image(PALETTE["panel"])], children=[
        label("Caption", "COINS", pos=(-70, 0), size=(160, 80), font=36, color=PALETTE["star"]),
        label("Value", "0", pos=(70, 0), size=(160, 80), font=48, id="GarageCoins")])
    title = label("Title", "GARAGE", pos=(0, 460), size=(380, 110), font=72)  # clear of the name
    return [hung_from_top(o) for o in (title, back, name, coins)]


def insufficient_coins_popup():
    box = obj("Box", [rect((0, 0), (900, 480)), image(PALETTE["panel"])], children=[
        label("Title", "NOT ENOUGH COINS", pos=(0, 150), size=(840, 90), font=60,
              color=PALETTE["accent"]),
        label("Body", "Win levels or watch a video for free coins.", pos=(0, 30),
              size=(840, 120), font=40),
        button("OkButton", "OK", [wire(PANEL, CONTROLLER, "Disable")], pos=(0, -150),
               size=(320, 110), id="InsufficientCoinsOk"),
    ])
    # The dimmed backdrop takes every touch, so nothing behind the pop-up can be pressed.
    return obj(POPUP, [stretch(), image([0, 0, 0, 0.7]), menu_screen(cancel="InsufficientCoinsOk")],
               children=[box], id=POPUP, active=False)


def panel():
    first = FIGHTERS[0]
    fighters = [fighter(i, stats) for i, stats in enumerate(FIGHTERS)]
    buy = button("BuyButton", "BUY", [wire(PANEL, CONTROLLER, "BuyButton")],
                 pos=(560, -230), size=(620, 120), color=PALETTE["good"], font=52, id="GarageBuy")
    buy["active"] = False  # shown only while a locked fighter is on show
    play = button("PlayButton", "PLAY", [wire(PANEL, CONTROLLER, "Play"), show("LevelSelectionPanel"),
                                         hide(PANEL)],
                  pos=(560, -390), size=(620, 120), font=52, id="GaragePlay")
    n = len(FIGHTERS)
    controller = component(
        CONTROLLER,
        allVehicles=[ref(fid(i, "")) for i in range(n)],
        insufficientCoins=ref(POPUP),
        priceOfVehicles=[stats["price"] for stats in FIGHTERS],
        totalCoins=ref("GarageCoins", "Text"),
        playerName=ref("GaragePlayerName", "Text"),
        playButton=ref("GaragePlay", "Button"),
        buyBtn=ref("GarageBuy", "Button"),
        vehicleSpecification=[ref("SpeedFill", "Image"), ref("HandlingFill", "Image")],
        lockImage=[ref(fid(i, "Lock"), "Image") for i in range(n)],
        greenImage=[ref(fid(i, "Owned"), "Image") for i in range(n)],
        vehiclePriceImages=[ref(fid(i, "PriceTag"), "Image") for i in range(n)],
        speed=[stats["speed"] for stats in FIGHTERS],
        handling=[stats["handling"] for stats in FIGHTERS],
        brake=[stats["brake"] for stats in FIGHTERS],
    )
    keys = menu_screen(cancel="GarageBack", first="GaragePlay")
    return obj(PANEL, [stretch(), image(PALETTE["backdrop"]), controller, keys], id=PANEL, active=False,
               children=[
                   *top_bar(),
                   obj("Fighters", [stretch()], children=fighters),
                   bar("Speed", "SPEED", first["speed"], 170),
                   bar("Handling", "HANDLING", first["handling"], 20),
                   buy,
                   play,
                   insufficient_coins_popup(),
               ])
