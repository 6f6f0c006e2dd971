"""Writes assets/scenes/Boot.json: the first scene. It obtains the ad configuration, starts the
analytics and moves on to the menu; meanwhile a splash shows the game's name and the progress.

Run from anywhere: python3 scripts/scenes/boot.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from widgets import PALETTE, component, image, label, obj, rect, ref, screen_canvas, stretch, write_scene  # noqa: E402

SCENE = os.path.join(HERE, "..", "..", "assets", "scenes", "Boot.json")
CONFIG_HOST = "https://config.quorbek.games/fight/"


def ad_loader():
    return obj("AdLoader", [component(
        "AdloadPlistJsonData", jsonfile="config/androidJson.json", androidLinkJson=CONFIG_HOST + "androidJson.json",
        Iosjsonfile="config/iosJson.json", iosLinkJson=CONFIG_HOST + "iosJson.json", isLocalJson=True)],
        id="adLoader")


def splash():
    bar = obj("ProgressBar", [
        rect((0, -120), (900, 36)),
        component("Slider", value=0, interactable=False, fillRect=ref("splashFill")),
    ], [
        obj("Background", [stretch(), image(PALETTE["panel"], raycast=False)]),
        obj("Fill", [rect(size=(0, 0)), image(PALETTE["accent"], raycast=False)], id="splashFill"),
    ], id="splashBar")
    return obj("Splash", [screen_canvas(), component("RectTransform"),
                          component("BootSplash", loader=ref("adLoader", "AdloadPlistJsonData"),
                                    progressBar=ref("splashBar", "Slider"))], [
        obj("Backdrop", [stretch(), image(PALETTE["backdrop"], raycast=False)]),
        label("Title", "QUORBEK FIGHT", pos=(0, 60), size=(1500, 180), font=128, color=PALETTE["accent"]),
        bar,
        label("Caption", "Getting ready\u2026", pos=(0, -200), size=(900, 70), font=40, color=PALETTE["muted"]),
    ])


def scene():
    return [
        obj("Constants", [component("Constants")], id="constants"),
        ad_loader(),
        obj("FirebaseManager", [component("FirebaseManager")], id="firebase"),
        splash(),
    ]


if __name__ == "__main__":
    write_scene(SCENE, scene())
