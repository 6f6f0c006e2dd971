"""Small builders for scene files (see docs/scene-format.md).

Large, regular scenes (the menu's panels, twelve level buttons) are written by generators that
use these helpers; the generated JSON is committed, so the game never needs Python.
"""
import json

# The menu palette, kept in one place so every panel looks alike.
PALETTE = {
    "backdrop": [0.09, 0.10, 0.14, 1],
    "panel": [0.15, 0.17, 0.23, 0.97],
    "accent": [0.95, 0.55, 0.10, 1],
    "accentDark": [0.70, 0.36, 0.05, 1],
    "text": [0.96, 0.96, 0.98, 1],
    "muted": [0.62, 0.65, 0.72, 1],
    "locked": [0.32, 0.33, 0.38, 1],
    "good": [0.25, 0.72, 0.35, 1],
    "star": [1.00, 0.82, 0.20, 1],
}


def ref(object_id, component=None):
    """A reference to a scene object, or to one of its components."""
    r = {"ref": object_id}
    if component:
        r["component"] = component
    return r


def wire(target_id, component, op, arg=None):
    """One entry of a button's click list: call `op` of `component` on the target object.
    `component` "GameObject" with op "SetActive" shows or hides the target."""
    w = {"target": ref(target_id), "component": component, "op": op}
    if arg is not None:
        w["arg"] = arg
    return w


def show(target_id):
    return wire(target_id, "GameObject", "SetActive", True)


def hide(target_id):
    return wire(target_id, "GameObject", "SetActive", False)


def rect(pos=(0, 0), size=(100, 100), anchor_min=(0.5, 0.5), anchor_max=(0.5, 0.5),
         pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {
        "anchoredPosition": list(pos), "sizeDelta": list(size),
        "anchorMin": list(anchor_min), "anchorMax": list(anchor_max), "pivot": list(pivot)}}


def stretch(inset=0):
    """A rectangle filling its parent, `inset` units in from each edge."""
    return rect(pos=(0, 0), size=(-2 * inset, -2 * inset), anchor_min=(0, 0), anchor_max=(1, 1))


def component(type_name, **fields):
    c = {"type": type_name}
    if fields:
        c["fields"] = fields
    return c


def obj(name, components=(), children=(), id=None, active=True, tag=None, layer=None):
    o = {"name": name}
    if id:
        o["id"] = id
    if not active:
        o["active"] = False
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def image(color=None, sprite=None, raycast=True, **more):
    fields = {"color": color or [1, 1, 1, 1], "raycastTarget": raycast}
    if sprite:
        fields["sprite"] = sprite
    fields.update(more)
    return component("Image", **fields)


def text(value, size=40, color=None, align="MiddleCenter", ellipsis=False):
    """A label's text; `ellipsis` keeps it on one line, cut with "…" where it would leave its box
    (a name the player typed)."""
    fields = dict(text=value, fontSize=size, alignment=align, color=color or PALETTE["text"], raycastTarget=False)
    if ellipsis:
        fields["overflow"] = "Ellipsis"
    return component("Text", **fields)


def label(name, value, pos=(0, 0), size=(400, 80), font=40, color=None, align="MiddleCenter",
          id=None, ellipsis=False):
    return obj(name, [rect(pos, size), text(value, font, color, align, ellipsis)], id=id)


def button(name, caption, clicks, pos=(0, 0), size=(420, 120), color=None, font=44, id=None,
           children=(), interactable=True):
    """A coloured button with a centred caption; `clicks` is a list of `wire(...)` entries."""
    caption_obj = obj("Label", [stretch(), text(caption, font)])
    return obj(name, [rect(pos, size), image(color or PALETTE["accent"]),
                      component("Button", onClick=list(clicks), interactable=interactable)],
               children=[caption_obj, *children], id=id)


DESIGN_HEIGHT = 1080  # the screens' design size is 1920x1080


def hung_from_top(o):
    """`o`, placed from the centre of a full-screen design, hung from the top edge instead at the
    same place: on a taller window (portrait) a screen's top bar stays at the top."""
    fields = next(c["fields"] for c in o["components"] if c["type"] == "RectTransform")
    assert fields["anchorMin"] == fields["anchorMax"] == [0.5, 0.5], "placed from the centre"
    fields["anchorMin"] = fields["anchorMax"] = [0.5, 1]
    fields["anchoredPosition"][1] -= DESIGN_HEIGHT / 2
    return o


def menu_screen(cancel=None, first=None, on_cancel=None):
    """Marks a screen or pop-up for the menu keys: Escape presses the button `cancel` (an id) or
    runs `on_cancel` (a list of `wire(...)`); `first` (an id) takes the focus when it opens."""
    fields = {}
    if cancel:
        fields["cancelButton"] = ref(cancel, "Button")
    if first:
        fields["firstSelected"] = ref(first, "Button")
    if on_cancel:
        fields["onCancel"] = on_cancel
    return component("MenuScreen", **fields)


def screen_canvas():
    """The canvas of a whole screen: designed at 1920x1080 and scaled so that design fits on any
    window shape, portrait to ultra-wide; what hangs from an edge follows that edge."""
    return component("Canvas", referenceResolution=[1920, DESIGN_HEIGHT], screenMatchMode="Expand")


def progress_bar(name, pos, size, bar_id, fill_id):
    """A bar the player watches, not drags: a slider that takes no touches, its fill over a panel."""
    return obj(name, [rect(pos, size), component("Slider", value=0, interactable=False, fillRect=ref(fill_id))], [
        obj("Background", [stretch(), image(PALETTE["panel"], raycast=False)]),
        obj("Fill", [rect(size=(0, 0)), image(PALETTE["accent"], raycast=False)], id=fill_id),
    ], id=bar_id)


def write_scene(path, roots):
    with open(path, "w") as f:
        json.dump({"objects": list(roots)}, f, indent=1)
        f.write("\n")
