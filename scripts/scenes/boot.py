"""Writes assets/scenes/Boot.json: the first scene. It obtains the ad configuration, starts the
analytics and moves on to the menu; meanwhile a splash shows the game's name and the progress.

Run from anywhere: python3 scripts/scenes/boot.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from widgets import (PALETTE, component, image, label, obj, progress_bar, ref, screen_canvas,  # noqa: E402
                     stretch, write_scene)

SCENE = os.path.join(HERE, "..", "..", "assets", "scenes", "Boot.json")
CONFIG_HOST = "https://config.quorbek.games/fight/"


def ad_loader():
    return obj("AdLoader", [component(
        "AdloadPlistJsonData", jsonfile="config/androidJson.json", androidLinkJson=CONFIG_HOST + "androidJson.json",
        Iosjsonfile="config/iosJson.json", iosLinkJson=CONFIG_HOST + "iosJson.json", isLocalJson=True)],
        id="adLoader")


def splash():
    bar = progress_bar("ProgressBar", (0, -120), (900, 36), "splashBar", "splashFill")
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
