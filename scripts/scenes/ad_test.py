#!/usr/bin/env python3
"""Writes assets/scenes/AdTest.json: the makers' ad test bench.

The bench runs on its own (quorbek --scene AdTest): it applies the shipped configuration, carries
its own dispatcher with the three network adapters and the house ads, and the test listener in
place of the game's reward callbacks, so nothing moves it to the menu. A grid of buttons calls
the bench's operations; "Overlay" swaps the grid for the immediate-mode overlay of direct ads.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from widgets import (PALETTE, button, component, hide, image, label, obj, rect, ref, screen_canvas, show,
                     stretch, wire, write_scene)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Button groups, one column each: (caption, operation, argument).
COLUMNS = [
    ("Scenes & states", [
        ("Next Scene", "nextScene", None), ("Back Scene", "backScene", None),
        ("Shift Scene", "shiftScene", None), ("Main Menu State", "OnMainMenuState", None),
        ("Pause State", "OnPauseMenuState", None), ("Half Summary State", "HalfSummaryState", None),
        ("Rewarded State", "OnRewardedState", None), ("Game Over State", "OnGameOverState", None),
    ]),
    ("Direct ads", [
        ("Interstitial (1)", "callAds", 1), ("Video (2)", "callAds", 2),
        ("Unity Video (6)", "callAds", 6), ("Unity Reward (9)", "callAds", 9),
        ("AdMob Reward (10)", "callAds", 10), ("Cross Promotion", "CrossPromotionAd", None),
        ("More Games", "MoreGames", None), ("Rate Menu", "promptRateMenu", None),
    ]),
    ("Banners", [
        ("AdMob Banner Show", "AdmobBannerShow", None), ("AdMob Banner Hide", "AdmobBannerHide", None),
        ("Other Banner Show", "OtherBannerShow", None), ("Other Banner Hide", "OtherBannerHide", None),
        ("Adaptive Show", "ShowAdaptiveBannerAd", None), ("Adaptive Hide", "HideAdaptiveBannerAd", None),
        ("Unity Banner Show", "showUnityBanner", None), ("Unity Banner Hide", "hideUnityBanner", None),
    ]),
    ("House ads & events", [
        ("House Ad Picture", "showCrossPromotion", None), ("House Ad Video", "playCrossPromoVideoAd", None),
        ("Level Start Event", "sendLevelAnalyticsOnStart", None),
        ("Level End Event", "sendLevelAnalyticsOnEnd", None), ("Add Level", "addLevel", None),
    ]),
]

COLUMN_WIDTH, COLUMN_GAP, ROW_HEIGHT, ROW_GAP = 400, 40, 76, 12


def column(index, title, entries):
    x = (index - (len(COLUMNS) - 1) / 2) * (COLUMN_WIDTH + COLUMN_GAP)
    children = [label("Title", title, pos=(0, 0), size=(COLUMN_WIDTH, 60), font=34,
                      color=PALETTE["muted"])]
    for row, (caption, op, arg) in enumerate(entries, start=1):
        name = caption.replace(" ", "").replace("(", "").replace(")", "").replace("&", "")
        children.append(button(name, caption, [wire("bench", "TESTING", op, arg)],
                               pos=(0, -row * (ROW_HEIGHT + ROW_GAP)), size=(COLUMN_WIDTH, ROW_HEIGHT),
                               font=30))
    return obj(title.replace(" ", "").replace("&", ""),
               [rect(pos=(x, 330), size=(COLUMN_WIDTH, 60))], children)


def bench_panel():
    return obj("BenchPanel", [stretch()], id="benchPanel", children=[
        label("Heading", "Ad Test Bench", pos=(0, 470), size=(1200, 90), font=60),
        label("Logs", "", pos=(-560, 400), size=(700, 50), font=28, color=PALETTE["muted"],
              id="logs"),
        label("Rewards", "", pos=(0, 400), size=(400, 50), font=30, id="rewards"),
        obj("AdSize", [rect(pos=(560, 400), size=(600, 50))], children=[
            label("Label", "Ad size", pos=(-200, 0), size=(200, 50), font=28, id="adsizeLabel"),
            # The fill shows the value; without it the slider gives no sign of where it stands.
            obj("Slider", [rect(pos=(100, 0), size=(360, 24)), image(PALETTE["locked"]),
                           component("Slider", value=0.5, fillRect=ref("adsizeFill"))], id="adsizeSlider",
                children=[obj("Fill", [rect(size=(0, 0)), image(PALETTE["accent"], raycast=False)], id="adsizeFill")]),
        ]),
        *[column(i, title, entries) for i, (title, entries) in enumerate(COLUMNS)],
        button("OverlayButton", "Overlay", [hide("benchPanel"), show("overlay"), show("closeOverlay")],
               pos=(0, -490), size=(360, 80), font=32, color=PALETTE["accentDark"]),
    ])


def scene():
    dispatcher = obj("AdController", tag="UI", id="dispatcher", components=[
        component("AdController", bannerCanvas=ref("bannerCanvas")),
        component("UnityAdListener"), component("FacebookAdListener"),
        component("AdmobAdListener"), component("HouseAds"), component("AdInspector"),
    ], children=[obj("BannerCanvas", id="bannerCanvas")])
    close_overlay = button("CloseOverlay", "Back to bench",
                           [show("benchPanel"), hide("overlay"), hide("closeOverlay")],
                           pos=(0, -500), size=(360, 70), font=30, id="closeOverlay")
    close_overlay["active"] = False
    # The buttons call the canvas's TESTING, so the canvas object is "bench".
    canvas = obj("Canvas", id="bench", components=[
        screen_canvas(),
        component("RectTransform"),
        component("TESTING", logs=ref("logs", "Text"), adsizeLabel=ref("adsizeLabel", "Text"),
                  adsizeSlider=ref("adsizeSlider", "Slider")),
        component("PluginCallBackTest", reward=ref("rewards", "Text")),
    ], children=[
        obj("Backdrop", [stretch(), image(PALETTE["backdrop"], raycast=False)]),
        bench_panel(),
        obj("Overlay", [component("AdtestingButtons")], id="overlay", active=False),
        close_overlay,
    ])
    return [
        obj("Constants", [component("Constants")]),
        obj("AdTestConfiguration", [component("AdTestConfiguration",
                                              document="config/androidJson.json")]),
        dispatcher,
        obj("FirebaseManager", [component("FirebaseManager")]),
        canvas,
    ]


if __name__ == "__main__":
    write_scene(os.path.join(ROOT, "assets", "scenes", "AdTest.json"), scene())
