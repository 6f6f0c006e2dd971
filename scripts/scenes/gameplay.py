"""The gameplay scene: one street arena with twelve level sets, the five fighters of the garage,
two level-start cut-scenes, the follow camera and the fight HUD with its level-end panels.

Run from the repository root: python3 scripts/scenes/gameplay.py
It writes assets/scenes/Gameplay.json and the two cut-scene timelines in assets/timelines/.
The level numbers (enemies, health, damage, timing) are in LEVELS below and in docs/levels.md.
"""
import json
import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(__file__))
from garage import FIGHTERS, figure  # noqa: E402
from widgets import (PALETTE, button, component, hide, image, label, obj, rect, ref, screen_canvas, show,  # noqa: E402
                     stretch, text, wire, write_scene)

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
HUD = "hud"  # the object carrying GamePlayUIController

# Per level: enemies in the street, the kills that open the exit, and how hard they are.
# hp: enemy health; dmg: damage of an enemy punch (kicks do 1.5x); gap: seconds between an
# enemy's attacks (min, max); speed: chase speed; reach: how far an enemy notices the fighter.
LEVELS = [
    {"enemies": 3,  "target": 3,  "hp": 30, "dmg": 3,  "gap": (2.6, 4.0), "speed": 1.8, "reach": 7},
    {"enemies": 4,  "target": 4,  "hp": 35, "dmg": 3,  "gap": (2.4, 3.8), "speed": 1.9, "reach": 7},
    {"enemies": 5,  "target": 4,  "hp": 40, "dmg": 4,  "gap": (2.2, 3.6), "speed": 2.0, "reach": 8},
    {"enemies": 5,  "target": 5,  "hp": 45, "dmg": 4,  "gap": (2.0, 3.4), "speed": 2.1, "reach": 8},
    {"enemies": 6,  "target": 5,  "hp": 50, "dmg": 5,  "gap": (1.9, 3.2), "speed": 2.2, "reach": 8},
    {"enemies": 6,  "target": 6,  "hp": 55, "dmg": 5,  "gap": (1.8, 3.0), "speed": 2.3, "reach": 9},
    {"enemies": 7,  "target": 6,  "hp": 60, "dmg": 6,  "gap": (1.7, 2.9), "speed": 2.4, "reach": 9},
    {"enemies": 7,  "target": 7,  "hp": 65, "dmg": 6,  "gap": (1.6, 2.8), "speed": 2.5, "reach": 9},
    {"enemies": 8,  "target": 7,  "hp": 70, "dmg": 7,  "gap": (1.5, 2.6), "speed": 2.6, "reach": 10},
    {"enemies": 8,  "target": 8,  "hp": 70, "dmg": 6,  "gap": (1.6, 2.7), "speed": 2.7, "reach": 10},
    {"enemies": 9,  "target": 9,  "hp": 80, "dmg": 7,  "gap": (1.5, 2.6), "speed": 2.8, "reach": 10},
    {"enemies": 10, "target": 10, "hp": 90, "dmg": 8,  "gap": (1.4, 2.4), "speed": 3.0, "reach": 11},
]
OBJECTIVES = [
    "Clear the alley: knock out {t} thugs, then kick the fence down.",
    "The Dock Rats want a word. Take down {t} of them and break out.",
    "Market street is crawling. Drop {t} goons and kick the exit open.",
    "Knock out {t} bruisers before you head for the fence.",
    "The Red Caps guard this block. Beat {t} of them, then bust the fence.",
    "Six blocks, {t} fighters. Clear them and kick your way out.",
    "They brought friends. Take out {t} and smash the fence.",
    "No weapons, no mercy: beat {t} thugs and leave through the fence.",
    "The warehouse crew is tougher. Drop {t} of them and break out.",
    "Beat {t} enforcers of the Iron Fist and kick the gate down.",
    "The bosses' guards: {t} of them. Down them all, then the fence.",
    "Final street. Defeat {t} of the strongest and kick the last fence.",
]
# Coins for a first completion with high, middle, low health, and for any replay.
REWARDED_COINS = [150, 100, 60, 25]
PLAYER_DAMAGE = {"Punch": 20, "Kick": 25, "RoundKick": 30, "PickUpHit": 40}

SPAWN_Z, FENCE_Z, STREET_HALF_WIDTH = -14.0, 24.0, 5.0
GATE_HALF_WIDTH = 2.0  # the fence fills a gate in the wall across the street's end
ENEMY_COLORS = [[0.55, 0.12, 0.12, 1], [0.25, 0.25, 0.28, 1], [0.35, 0.45, 0.15, 1], [0.5, 0.3, 0.1, 1]]
PLAY_FOV = 64  # degrees: vertical in a wide window, and the least horizontal one in a tall window
CIVILIAN_SHIRTS = [[0.95, 0.85, 0.45, 1], [0.55, 0.85, 0.95, 1], [0.95, 0.7, 0.8, 1], [0.7, 0.95, 0.6, 1]]
CIVILIAN_TROUSERS = [[0.85, 0.8, 0.65, 1], [0.45, 0.6, 0.85, 1], [0.9, 0.9, 0.9, 1]]
LIMB_TAG = "Limb"  # fists, feet and weapons: no hit rule, pick-up or fence reacts to them


def registered_types():
    """Component types the game registers, read from its sources: a scene naming any other
    type is refused by the loader, so components and wiring of missing types are left out."""
    names = set()
    for folder, _, files in os.walk(os.path.join(ROOT, "src")):
        for name in files:
            if name.endswith(".cpp"):
                with open(os.path.join(folder, name)) as f:
                    names.update(re.findall(r"QF_REGISTER_TYPE\((\w+)\)", f.read()))
    return names


TYPES = registered_types()
MISSING = set()


def comp(type_name, **fields):
    if type_name not in TYPES:
        MISSING.add(type_name)
        return None
    return component(type_name, **fields)


def comps(*items):
    return [c for c in items if c is not None]


def call(target, type_name, op, arg=None):
    if type_name not in TYPES and type_name != "GameObject":
        MISSING.add(type_name)
        return None
    return wire(target, type_name, op, arg)


def calls(*items):
    return [c for c in items if c is not None]


def place(pos=(0, 0, 0), rot=(0, 0, 0), scale=(1, 1, 1)):
    return {"position": list(pos), "rotation": list(rot), "scale": list(scale)}


def solid(name, pos, size, color, rot=(0, 0, 0), obstacle=True, collider=True, **more):
    """A box in the arena: drawn, bumped into and walked around."""
    c = [comp("MeshShape", shape="Box", size=list(size), color=color)]
    if collider:
        c.append(comp("BoxCollider", size=list(size)))
    if obstacle:
        c.append(comp("NavMeshObstacle", size=list(size)))
    o = obj(name, comps(*c), **more)
    o["transform"] = place(pos, rot)
    return o


def shape(name, kind, center, size, color):
    return obj(name, comps(comp("MeshShape", shape=kind, center=list(center), size=list(size), color=color)))


# ----------------------------------------------------------------------------------------------
# Characters


def limb(name, bone, radius, damage_type, damage, targets):
    """A strike volume riding on a hand or a foot; the hit rules come first in the list."""
    o = obj(name, comps(
        comp("FigureBone", bone=bone),
        comp("SphereCollider", radius=radius, isTrigger=True),
        comp("HitRules"),
        comp("StrikeVolume", damageType=damage_type, damage=damage, targetTags=targets)), tag=LIMB_TAG)
    return o


def floating_bar(prefix):
    o = obj("HealthBar", comps(
        comp("Image", color=[1, 1, 1, 1], fillAmount=1, fillMethod="Horizontal", raycastTarget=False),
        comp("HealthController", healthSlider=ref(prefix + "Bar", "Image")),
        comp("WorldBar")), id=prefix + "Bar")
    o["transform"] = place((0, 2.15, 0))
    return o


def weapon(index, name, color, length):
    """A weapon held in the right hand, hidden until picked up."""
    head = shape("Head", "Box", (0, -length * 0.75, 0), (0.11, length * 0.5, 0.11), color)
    grip = shape("Grip", "Box", (0, -length * 0.25, 0), (0.05, length * 0.5, 0.05), [0.3, 0.2, 0.1, 1])
    volume = obj("Strike", comps(
        comp("SphereCollider", center=[0, -length * 0.8, 0], radius=0.2, isTrigger=True),
        comp("HitRules"),
        comp("StrikeVolume", damageType="PickUpHit", damage=PLAYER_DAMAGE["PickUpHit"], targetTags=["Respawn"])),
        tag=LIMB_TAG)
    return obj(name, comps(comp("FigureBone", bone="RightHand")), children=[grip, head, volume],
               id="f%d%s" % (index, name), active=False, tag=LIMB_TAG)


def pointing_arrow(index):
    """A yellow arrow on the ground ahead of the fighter, turned toward the exit."""
    color = [1.0, 0.85, 0.1, 1]
    shaft = shape("Shaft", "Box", (0, 0, 3.0), (0.18, 0.05, 1.0), color)
    left = obj("TipLeft", comps(comp("MeshShape", size=[0.1, 0.05, 0.5], color=color)))
    left["transform"] = place((-0.14, 0, 3.4), (0, -40, 0))
    right = obj("TipRight", comps(comp("MeshShape", size=[0.1, 0.05, 0.5], color=color)))
    right["transform"] = place((0.14, 0, 3.4), (0, 40, 0))
    o = obj("PointingArrow", [], children=[shaft, left, right], id="arrow%d" % index, active=False)
    o["transform"] = place((0, 0.08, 0))
    return o


def fighter(index, stats):
    fid = "fighter%d" % index
    o = obj("Fighter%d" % index, comps(
        comp("CapsuleCollider", center=[0, 0.9, 0], radius=0.4, height=1.8),
        comp("Rigidbody", mass=70, freezeRotationX=True, freezeRotationZ=True),
        comp("Animator", controller="fighter"),
        figure(stats),
        comp("ThirdPersonController", moveSpeed=3.0 + 2.0 * stats["speed"], turnSpeed=900, pivotTime=0.1),
        comp("CharacterHealth", maxHealth=100, currentHealth=100, onDeath=calls(
            call(fid, "AIDeathScriptCustom", "PlayerDied"),
            call(fid, "Animator", "Play", "Dead"))),
        comp("AIDeathScriptCustom"),
        comp("LevelCompleteTrigger"),
        comp("PickUpManager", pickUp=[ref("f%dBat" % index), ref("f%dGuitar" % index), ref("f%dHammer" % index)]),
        comp("PlayerHealthHud", healthBar=ref("healthBar", "Slider"), character=ref(fid, "CharacterHealth")),
    ), children=[
        limb("RightFist", "RightHand", 0.14, "Punch", PLAYER_DAMAGE["Punch"], ["Respawn"]),
        limb("LeftFist", "LeftHand", 0.14, "Punch", PLAYER_DAMAGE["Punch"], ["Respawn"]),
        limb("RightFoot", "RightFoot", 0.16, "Kick", PLAYER_DAMAGE["Kick"], ["Respawn"]),
        limb("LeftFoot", "LeftFoot", 0.16, "Kick", PLAYER_DAMAGE["Kick"], ["Respawn"]),
        limb("RoundFoot", "RightFoot", 0.2, "RoundKick", PLAYER_DAMAGE["RoundKick"], ["Respawn"]),
        weapon(index, "Bat", [0.75, 0.6, 0.35, 1], 0.8),
        weapon(index, "Guitar", [0.8, 0.15, 0.15, 1], 0.9),
        weapon(index, "Hammer", [0.5, 0.5, 0.55, 1], 0.7),
        pointing_arrow(index),
    ], id=fid, active=False, tag="Player")
    o["transform"] = place((0, 0, SPAWN_Z))
    return o


def enemy(level, n, stats, pos, rng):
    eid = "l%de%d" % (level, n)
    punch = stats["dmg"]
    o = obj("Enemy%d" % n, comps(
        comp("CapsuleCollider", center=[0, 0.9, 0], radius=0.4, height=1.8),
        comp("Rigidbody", isKinematic=True),
        comp("NavMeshAgent", speed=stats["speed"], angularSpeed=360, stoppingDistance=1.0, radius=0.45),
        comp("Animator", controller="enemy"),
        comp("Figure", bodyColor=rng.choice(ENEMY_COLORS), legColor=[0.2, 0.18, 0.16, 1],
             height=round(rng.uniform(0.95, 1.08), 2)),
        comp("CharacterHealth", maxHealth=stats["hp"], currentHealth=stats["hp"]),
        comp("EnemyAI", detectRange=stats["reach"], attackRange=1.1, attackIntervalMin=stats["gap"][0],
             attackIntervalMax=stats["gap"][1], attackTimer=round(rng.uniform(0.5, 1.5), 2), attackCount=2,
             onDeath=calls(call(eid, "AIDeathScriptCustom", "AIDied"))),
        comp("AIDeathScriptCustom"),
    ), children=[
        limb("Fist", "RightHand", 0.14, "EnemyPunch", punch, ["Player"]),
        limb("Foot", "RightFoot", 0.16, "EnemyKick", round(punch * 1.5, 1), ["Player"]),
        floating_bar(eid),
    ], id=eid, tag="Respawn")
    o["transform"] = place(pos, (0, 180, 0))
    return o


def civilian(level, n, pos, rng):
    # Bystanders wear light shirts and light trousers, which no thug does, so a player tells
    # them from the fight at a glance.
    o = obj("Civilian%d" % n, comps(
        comp("Animator", controller="fighter"),
        comp("Figure", bodyColor=rng.choice(CIVILIAN_SHIRTS), legColor=rng.choice(CIVILIAN_TROUSERS),
             height=round(rng.uniform(0.85, 1.0), 2))))
    o["transform"] = place(pos, (0, rng.choice([90, -90, 0]), 0))
    return o


# ----------------------------------------------------------------------------------------------
# The arena and the levels


def arena():
    ground = solid("Ground", (0, -0.5, 4), (60, 1, 70), [0.33, 0.34, 0.36, 1], obstacle=False)
    street = obj("Street", comps(comp("MeshShape", size=[2 * STREET_HALF_WIDTH, 0.02, 44],
                                      color=[0.22, 0.22, 0.24, 1])))
    street["transform"] = place((0, 0.01, 5))
    lines = []
    for i in range(10):
        line = obj("Line%d" % i, comps(comp("MeshShape", size=[0.15, 0.03, 1.6], color=[0.9, 0.85, 0.5, 1])))
        line["transform"] = place((0, 0.02, -14 + i * 4.2))
        lines.append(line)
    buildings = []
    rng = random.Random(7)
    for side in (-1, 1):
        z = -20.0
        k = 0
        while z < 28:
            depth = rng.uniform(5, 9)
            height = rng.uniform(5, 14)
            shade = rng.uniform(0.45, 0.75)
            color = [round(shade, 2), round(shade * rng.uniform(0.8, 1.0), 2), round(shade * rng.uniform(0.7, 0.95), 2), 1]
            buildings.append(solid("Building%s%d" % ("L" if side < 0 else "R", k),
                                   (side * (STREET_HALF_WIDTH + 3.5), height / 2, z + depth / 2),
                                   (6, height, depth - 0.4), color))
            z += depth
            k += 1
    back = solid("BackWall", (0, 3, FENCE_Z + 4), (2 * STREET_HALF_WIDTH + 14, 6, 1), [0.5, 0.42, 0.38, 1])
    front = solid("FrontWall", (0, 3, SPAWN_Z - 6), (2 * STREET_HALF_WIDTH + 14, 6, 1), [0.5, 0.42, 0.38, 1])
    return obj("Arena", [], children=[ground, street, *lines, *buildings, back, front])


def pick_up(level, index, kind, color, x):
    pid = "l%dpick%d" % (level, index)
    trigger = obj("Trigger", comps(comp("SphereCollider", radius=0.7, isTrigger=True)), tag=kind)
    crate = shape("Display", "Box", (0, 0.5, 0), (0.12, 0.9, 0.12), color)
    spin = shape("Glow", "Sphere", (0, 0.05, 0), (0.9, 0.05, 0.9), [1.0, 0.9, 0.3, 0.6])
    o = obj(kind + "PickUp", [], children=[crate, spin, trigger], id=pid, active=False)
    o["transform"] = place((x, 0, SPAWN_Z + 5))
    return o


def level(index, stats):
    rng = random.Random(100 + index)
    lid = "level%d" % index
    obstacles = []
    for n in range(3 + index // 3):
        z = rng.uniform(SPAWN_Z + 8, FENCE_Z - 6)
        x = rng.choice([-1, 1]) * rng.uniform(1.5, STREET_HALF_WIDTH - 1)
        kind = rng.choice(["Crate", "Car", "Bin"])
        size = {"Crate": (1.2, 1.2, 1.2), "Car": (1.8, 1.4, 3.8), "Bin": (0.8, 1.1, 0.8)}[kind]
        color = {"Crate": [0.6, 0.45, 0.25, 1], "Car": [round(rng.uniform(0.2, 0.9), 2), 0.2, 0.25, 1],
                 "Bin": [0.2, 0.4, 0.25, 1]}[kind]
        obstacles.append(solid("%s%d" % (kind, n), (x, size[1] / 2, z), size, color, rot=(0, rng.uniform(-20, 20), 0)))
    enemies = []
    for n in range(stats["enemies"]):
        z = SPAWN_Z + 9 + (FENCE_Z - SPAWN_Z - 14) * (n + 0.5) / stats["enemies"]
        x = rng.uniform(-STREET_HALF_WIDTH + 1, STREET_HALF_WIDTH - 1)
        enemies.append(enemy(index, n, stats, (round(x, 2), 0, round(z, 2)), rng))
    fence = obj("Fence", comps(
        comp("MeshShape", size=[2 * GATE_HALF_WIDTH, 2, 0.2], color=[0.55, 0.36, 0.18, 1]),
        comp("BoxCollider", size=[2 * GATE_HALF_WIDTH, 2, 0.2]),
        comp("Rigidbody", mass=5)), id=lid + "fence", tag="Fence")
    fence["transform"] = place((0, 1, FENCE_Z))
    wall_width = STREET_HALF_WIDTH - GATE_HALF_WIDTH - 0.05
    gate_walls = [solid("GateWall" + side, (sign * (STREET_HALF_WIDTH - wall_width / 2), 1.3, FENCE_Z),
                        (wall_width, 2.6, 0.4), [0.5, 0.42, 0.38, 1])
                  for side, sign in (("L", -1), ("R", 1))]
    # The completion shot, from beyond the gate looking back down the street: the kicked fence
    # falls away toward it and the fighter's kick and victory are seen from the front.
    shot = obj("CompletionShot", [], id=lid + "shot")
    shot["transform"] = place((0, 3.0, FENCE_Z + 3.2), (24, 180, 0))
    blocker = solid("FenceCollider", (0, 1.25, FENCE_Z - 1.2), (2 * STREET_HALF_WIDTH, 2.5, 0.3),
                    [0.9, 0.15, 0.1, 0.35], obstacle=False, id=lid + "blocker")
    civilians = obj("Civilians", [], children=[
        civilian(index, n, (rng.choice([-1, 1]) * (STREET_HALF_WIDTH - 0.6), 0, rng.uniform(-4, 14)), rng)
        for n in range(3)], id=lid + "civilians", active=False)
    civil_trigger = obj("CivilianTrigger", comps(comp("BoxCollider", size=[2 * STREET_HALF_WIDTH, 3, 1], isTrigger=True)),
                        tag="CivilianEnableCollider")
    civil_trigger["transform"] = place((0, 1.5, SPAWN_Z + 7))
    close_up = obj("CloseUpZone", comps(comp("SphereCollider", radius=2.0, isTrigger=True)), layer=12)
    close_up["transform"] = place((rng.choice([-3, 3]), 1, round(rng.uniform(0, 12), 1)))
    picks = [pick_up(index, 0, "BaseBallBat", [0.75, 0.6, 0.35, 1], -2.5),
             pick_up(index, 1, "Guitar", [0.8, 0.15, 0.15, 1], 0),
             pick_up(index, 2, "Hammer", [0.5, 0.5, 0.55, 1], 2.5)]
    return obj("Level%d" % (index + 1), comps(
        comp("Level", totalEnemies=stats["target"], fence=ref(lid + "shot"), fenceCollider=ref(lid + "blocker"),
             civilians=ref(lid + "civilians")),
        comp("PickUpGenerator", allPickUps=[ref(p["id"]) for p in picks]),
    ), children=[*obstacles, *enemies, fence, *gate_walls, shot, blocker, civilians, civil_trigger, close_up, *picks],
        id=lid, active=False)


def spawn_points():
    points = []
    for i in range(len(LEVELS)):
        p = obj("Spawn%d" % (i + 1), [], id="spawn%d" % i)
        p["transform"] = place((round(-1.5 + 3.0 * (i % 2), 1), 0, SPAWN_Z), (0, 0, 0))
        points.append(p)
    return obj("SpawnPoints", [], children=points)


# ----------------------------------------------------------------------------------------------
# Cut-scenes


ARRIVAL = {  # first kind: two thugs walk out of the street and wait, the camera swings round
    "duration": 16.5,
    "tracks": [
        {"name": "Camera", "kind": "move", "keys": [
            {"time": 0, "position": [4.2, 2.4, SPAWN_Z + 18], "rotation": [8, -150, 0]},
            {"time": 6, "position": [3, 2.0, SPAWN_Z + 9], "rotation": [10, -160, 0]},
            {"time": 12, "position": [1.5, 2.4, SPAWN_Z - 3.5], "rotation": [14, 0, 0]},
            {"time": 16.5, "position": [0, 2.9, SPAWN_Z - 2.6], "rotation": [20, 0, 0]}]},
        {"name": "Thug A walks", "kind": "move", "keys": [
            {"time": 0, "position": [-1.5, 0, SPAWN_Z + 16], "rotation": [0, 180, 0]},
            {"time": 8, "position": [-1.2, 0, SPAWN_Z + 6]}]},
        {"name": "Thug B walks", "kind": "move", "keys": [
            {"time": 1, "position": [1.5, 0, SPAWN_Z + 17], "rotation": [0, 180, 0]},
            {"time": 9, "position": [1.4, 0, SPAWN_Z + 6.5]}]},
        {"name": "Thug A acts", "kind": "animation", "plays": [
            {"time": 0, "state": "Walk"}, {"time": 8, "state": "Idle"}, {"time": 10, "state": "Victory"}]},
        {"name": "Thug B acts", "kind": "animation", "plays": [
            {"time": 1, "state": "Walk"}, {"time": 9, "state": "Idle"}, {"time": 11, "state": "Block"}]},
    ]}

FLYOVER = {  # second kind: the camera flies down the street to the fence and back
    "duration": 16.5,
    "tracks": [
        {"name": "Camera", "kind": "move", "keys": [
            {"time": 0, "position": [0, 9, SPAWN_Z - 4], "rotation": [30, 0, 0]},
            {"time": 7, "position": [0, 6, FENCE_Z - 8], "rotation": [25, 0, 0]},
            {"time": 10, "position": [3, 4, FENCE_Z - 4], "rotation": [20, -150, 0]},
            {"time": 16.5, "position": [0, 2.9, SPAWN_Z - 2.6], "rotation": [20, 0, 0]}]},
    ]}


def cut_scene_thug(name, tid, color):
    o = obj(name, comps(comp("Animator", controller="enemy"), comp("Figure", bodyColor=color)), id=tid)
    o["transform"] = place((0, 0, SPAWN_Z + 16), (0, 180, 0))
    return o


def cut_scenes():
    # Everything a cut-scene shows that is not part of the level lives under its object, so it
    # goes when the cut-scene ends or is skipped, and never shows in the other cut-scene.
    thugs = obj("CutSceneThugs", [], children=[
        cut_scene_thug("ThugA", "thugA", ENEMY_COLORS[1]), cut_scene_thug("ThugB", "thugB", ENEMY_COLORS[2])],
        id="thugs")
    cam0 = obj("Camera", comps(comp("Camera", minHorizontalFieldOfView=PLAY_FOV, depth=2)), id="cutCam0")
    cam1 = obj("Camera", comps(comp("Camera", minHorizontalFieldOfView=PLAY_FOV, depth=2)), id="cutCam1")
    arrival = obj("CutSceneArrival", comps(
        comp("PlayableDirector", timeline="street_arrival", playOnAwake=True, bindings={
            "Camera": ref("cutCam0"), "Thug A walks": ref("thugA"), "Thug B walks": ref("thugB"),
            "Thug A acts": ref("thugA"), "Thug B acts": ref("thugB")}),
        comp("TimeLineCustomScript", enemies=[ref("thugA"), ref("thugB")], ene=ref("thugs"), cutScene1=True),
    ), children=[cam0, thugs], id="cut0", active=False)
    flyover = obj("CutSceneFlyover", comps(
        comp("PlayableDirector", timeline="street_flyover", playOnAwake=True, bindings={"Camera": ref("cutCam1")}),
        comp("TimeLineCustomScript", cutScene1=False),
    ), children=[cam1], id="cut1", active=False)
    return [arrival, flyover]


# ----------------------------------------------------------------------------------------------
# The HUD


def fighters_play(state):
    return [call("fighter%d" % i, "Animator", "Play", state) for i in range(len(FIGHTERS))]


def round_button(name, caption, pos, size, color, clicks=(), down=(), up=(), key=None, id=None, children=(),
                 anchor=(1, 0), font=40):
    fields = {"onClick": calls(*clicks)}
    if down:
        fields["onPointerDown"] = calls(*down)
    if up:
        fields["onPointerUp"] = calls(*up)
    c = [rect(pos, size, anchor, anchor), image(color), comp("Button", **fields)]
    if key:
        c.append(comp("KeyShortcut", key=key, hold=bool(down or up)))
    caption_obj = obj("Label", [stretch(), text(caption, font)])
    return obj(name, comps(*c), children=[caption_obj, *children], id=id)


def combo_button(index, caption, pos, key):
    bid = "combo%d" % index
    fill = obj("Fill", [stretch(), image([0, 0, 0, 0.55], raycast=False, fillMethod="Radial360", fillAmount=1)],
               id=bid + "Fill", active=False)
    b = round_button("Combo%dButton" % (index + 1), caption, pos, (170, 170), [0.55, 0.25, 0.75, 1], clicks=[
        call(HUD, "GamePlayUIController", "Combo", index),
        call(bid, "ComboCoolDown", "ComboClick"),
        *fighters_play("Combo%d" % (index + 1))], key=key, id=bid, children=[fill])
    b["components"].append(comp("ComboCoolDown"))
    b["components"] = comps(*b["components"])
    # The cool-down hides the button's first child when it ends: that must be the fill, not the
    # caption (drawn after it, the caption also stays readable over the fill).
    b["children"] = [fill] + [c for c in b["children"] if c is not fill]
    return b


def controls():
    # The ring takes the press and the drag; the knob lets touches through to it and follows the
    # pointer up to the ring's edge.
    outer = obj("JoystickOuter", comps(rect((230, 230), (300, 300), (0, 0), (0, 0)),
                                       component("Image", color=[1, 1, 1, 0.18], raycastTarget=True),
                                       comp("Joystick", knob=ref("joyInner", "RectTransform"), radius=150)),
                children=[obj("JoystickInner", [rect((0, 0), (130, 130)),
                                                component("Image", color=[1, 1, 1, 0.5], raycastTarget=False)],
                              id="joyInner")], id="joyOuter")
    for o in (outer, outer["children"][0]):
        o["components"][1]["enabled"] = False  # shown when the cut-scene ends
    punch = round_button("PunchButton", "PUNCH", (-340, 125), (190, 190), [0.85, 0.3, 0.2, 1], clicks=[
        call(HUD, "GamePlayUIController", "PunchButton"), *fighters_play("Punch")], key="j", id="punch")
    kick = round_button("KickButton", "KICK", (-130, 335), (190, 190), [0.2, 0.5, 0.85, 1], clicks=[
        call(HUD, "GamePlayUIController", "KickButton"), *fighters_play("Kick")], key="k", id="kick")
    combo1 = combo_button(0, "COMBO\n1", (-340, 335), "u")
    combo2 = combo_button(1, "COMBO\n2", (-550, 125), "i")
    block = round_button("BlockButton", "BLOCK", (-130, 125), (190, 190), [0.3, 0.6, 0.3, 1],
                         down=[call(HUD, "GamePlayUIController", "BlockingDown")],
                         up=[call(HUD, "GamePlayUIController", "BlockingUp")], key="l", id="block")
    swing = round_button("WeaponButton", "SWING", (-550, 335), (170, 170), [0.85, 0.65, 0.15, 1], clicks=[
        call(HUD, "GamePlayUIController", "PickUpButton"), *fighters_play("WeaponSwing")], key="o", id="swing")
    swing["active"] = False
    return obj("MobileControls", [stretch()], children=[outer, punch, kick, combo1, combo2, block, swing],
               id="mobile", active=False)


def hud_bar():
    health = obj("HealthBar", [rect((40, -40), (520, 46), (0, 1), (0, 1), (0, 1)),
                               comp("Slider", minValue=0, maxValue=100, value=100, interactable=False,
                                    fillRect=ref("healthFill"))],
                 children=[obj("Background", [stretch(), image([0.1, 0.1, 0.12, 0.85], raycast=False)]),
                           obj("Fill", [stretch(), image([0.2, 0.85, 0.3, 1], raycast=False)], id="healthFill")],
                 id="healthBar")
    health["components"] = comps(*health["components"])
    name = label("PlayerName", "PLAYER", pos=(40, -100), size=(520, 50), font=34, align="MiddleLeft", id="userName",
                 ellipsis=True)
    name["components"][0] = rect((40, -100), (520, 50), (0, 1), (0, 1), (0, 1))
    counter_box = obj("EnemiesLeft", [rect((0, -50), (360, 90), (0.5, 1), (0.5, 1)), image([0, 0, 0, 0.45], raycast=False)],
                      children=[label("Caption", "ENEMIES LEFT", pos=(-50, 0), size=(240, 80), font=28),
                                label("Count", "0", pos=(120, 0), size=(100, 80), font=52,
                                      color=PALETTE["accent"], id="enemiesCount")])
    pause = round_button("PauseButton", "II", (-80, -80), (110, 110), [0.2, 0.2, 0.25, 0.9], clicks=[
        show("pausePanel"), call(HUD, "GamePlayUIController", "PauseButtonPressed")], key="escape", anchor=(1, 1),
        font=48, id="pauseButton")
    return obj("HudControls", [stretch()], children=[health, name, counter_box, pause], id="hudControls", active=False)


def panel(name, pid, title, children, color=None):
    body = obj("Body", [rect((0, 0), (1000, 700)), image(color or PALETTE["panel"])],
               children=[label("Title", title, pos=(0, 260), size=(900, 120), font=72, color=PALETTE["accent"]),
                         *children])
    return obj(name, [stretch(), image([0, 0, 0, 0.55])], children=[body], id=pid, active=False)


def panel_button(name, caption, clicks, pos, color=None, id=None, key=None):
    b = button(name, caption, calls(*clicks), pos=pos, size=(280, 100), color=color, font=38, id=id)
    if key:
        b["components"].append(comp("KeyShortcut", key=key))
        b["components"] = comps(*b["components"])
    return b


def hud_button(op, *more):
    return call(HUD, "GamePlayUIController", op, *more)


def level_end_panels():
    # A star display is a group the HUD shows or hides by its (invisible) image.
    star = lambda n, sid: obj("Stars%d" % n, [rect((0, 110), (600, 130)), image([0, 0, 0, 0], raycast=False)], children=[
        obj("Star%d" % k, [rect((-180 + 180 * k, 0), (120, 120)),
                           image([1, 1, 1, 1], sprite="star_on" if k < n else "star_off", raycast=False)])
        for k in range(3)], id=sid, active=False)
    completed = panel("CompletedPanel", "completedPanel", "LEVEL COMPLETE", [
        star(3, "stars3"), star(2, "stars2"), star(1, "stars1"),
        label("CoinsCaption", "COINS EARNED", pos=(-120, -30), size=(400, 70), font=38),
        label("Coins", "0", pos=(170, -30), size=(200, 70), font=52, color=PALETTE["star"], id="coinsText"),
        panel_button("HomeButton", "HOME", [hud_button("HomeButtonPressed")], (-320, -220), PALETTE["muted"]),
        panel_button("RestartButton", "RETRY", [hud_button("RestartButtonPressed")], (0, -220), PALETTE["accentDark"]),
        panel_button("NextButton", "NEXT", [hud_button("NextButtonPressed")], (320, -220), PALETTE["good"],
                     key="return", id="nextButton")])
    failed = panel("FailedPanel", "failedPanel", "LEVEL FAILED", [
        label("Message", "You were knocked out.", pos=(0, 60), size=(900, 90), font=44),
        panel_button("HomeButton", "HOME", [hud_button("HomeButtonPressed")], (-180, -200), PALETTE["muted"]),
        panel_button("RestartButton", "RETRY", [hud_button("RestartButtonPressed")], (180, -200), PALETTE["good"],
                     key="return", id="failedRestart")])
    paused = panel("PausePanel", "pausePanel", "PAUSED", [
        panel_button("ResumeButton", "RESUME", [hide("pausePanel"), hud_button("ResumeButtonPressed")], (0, 60),
                     PALETTE["good"], id="resumeButton", key="escape"),
        panel_button("HomeButton", "HOME", [hud_button("HomeButtonPressed")], (-180, -120), PALETTE["muted"]),
        panel_button("RestartButton", "RESTART", [hud_button("RestartButtonPressed")], (180, -120), PALETTE["accentDark"])])
    refill = panel("HealthRefillPanel", "healthRefill", "LOW HEALTH", [
        label("Offer", "Refill your health to keep fighting?", pos=(0, 120), size=(900, 90), font=42),
        panel_button("VideoButton", "WATCH VIDEO", [hud_button("WatchAdToRefillHealth", "RefillHealth")], (-220, -40),
                     PALETTE["good"], id="refillVideo"),
        panel_button("CoinsButton", "50 COINS", [hud_button("RefillByCoins")], (220, -40), PALETTE["star"],
                     id="refillCoins"),
        panel_button("NoThanksButton", "NO THANKS", [hide("healthRefill"), hud_button("TimeScaleSetting")], (0, -220),
                     PALETTE["muted"], id="refillDecline")])
    insufficient = obj("InsufficientCoins", [rect((0, -420), (900, 110)), image([0.6, 0.1, 0.1, 0.95], raycast=False)],
                       children=[label("Message", "Not enough coins: 50 needed", size=(880, 100), font=44)],
                       id="insufficient", active=False)
    no_video = panel("NoVideoPanel", "noVideo", "NO VIDEO", [
        label("Message", "No video is available right now.\nPlease try again later.", pos=(0, 40), size=(900, 200), font=42),
        panel_button("OkButton", "OK", [hide("noVideo")], (0, -220), PALETTE["accent"], id="noVideoOk")])
    loading = obj("Loading", comps(rect((0, 0), (0, 0), (0, 0), (1, 1)), image(PALETTE["backdrop"]),
                                   comp("SceneLoader", loadingBar=ref("loadingBar", "Slider"), scene="MainMenu",
                                        loadingText=ref("loadingText", "Text"))), children=[
        label("Title", "LOADING", pos=(0, 160), size=(1200, 140), font=96, color=PALETTE["accent"]),
        obj("LoadingBar", comps(rect((0, -60), (1100, 60)), comp("Slider", value=0, interactable=False,
                                                                  fillRect=ref("loadingFill"))), children=[
            obj("Background", [stretch(), image(PALETTE["panel"], raycast=False)]),
            obj("Fill", [stretch(), image(PALETTE["accent"], raycast=False)], id="loadingFill")], id="loadingBar"),
        label("Percent", "0%", pos=(0, -160), size=(400, 80), font=44, id="loadingText")], id="loading", active=False)
    # The menu keys work these panels' buttons: on the pause panel Escape stays RESUME's own key,
    # on the offer and the notice it declines. The level's end panels keep Return on NEXT and
    # RETRY alone, so a key never presses those twice.
    paused["components"].append(comp("MenuScreen"))
    refill["components"].append(comp("MenuScreen", cancelButton=ref("refillDecline", "Button")))
    no_video["components"].append(comp("MenuScreen", cancelButton=ref("noVideoOk", "Button")))
    return [completed, failed, paused, refill, insufficient, no_video, loading]


def objective_panel():
    # Hangs from the top, under the counter, clear of the fight controls in the lower corners.
    top = (0.5, 1)
    return obj("ObjectivePanel", [rect((0, -150), (1000, 400), top, top, top), image(PALETTE["panel"])], children=[
        label("Title", "OBJECTIVE", pos=(0, 140), size=(900, 90), font=60, color=PALETTE["accent"]),
        label("Text", "", pos=(0, 10), size=(1000, 160), font=42, id="objectiveText"),
        panel_button("OkButton", "FIGHT!", [hide("objectivePanel")], (0, -140), PALETTE["good"], key="return",
                     id="objectiveOk")], id="objectivePanel", active=False)


def hud():
    skip = round_button("SkipButton", "SKIP >>", (-140, -80), (240, 90), [0.1, 0.1, 0.1, 0.75],
                        clicks=[hud_button("SkipCutScene")], key="space", anchor=(1, 1), id="skip", font=36)
    all_buttons = [ref(b, "Image") for b in ("block", "kick", "punch", "combo0", "combo1", "swing")]
    canvas = obj("Canvas", comps(
        screen_canvas(),
        comp("RectTransform"),
        comp("GamePlayUIController",
             objectiveTexts=[OBJECTIVES[i].format(t=LEVELS[i]["target"]) for i in range(len(LEVELS))],
             objectiveText=ref("objectiveText", "Text"), targetEnemiesCount=ref("enemiesCount", "Text"),
             userName=ref("userName", "Text"), skipButton=ref("skip"), mobileControlls=ref("mobile"),
             hudControlls=ref("hudControls"), objectivePanel=ref("objectivePanel"),
             joystickOuter=ref("joyOuter", "Image"), joystickInner=ref("joyInner", "Image"),
             allButtons=all_buttons, fillImageCombo1=ref("combo0Fill", "Image"),
             fillImageCombo2=ref("combo1Fill", "Image"), pickUpAnimationButton=ref("swing", "Button"),
             completedPanel=ref("completedPanel"), failedPanel=ref("failedPanel"), pausePanel=ref("pausePanel"),
             healthRefill=ref("healthRefill"), insufficientCoins=ref("insufficient"),
             rewardedVideoNotAvailablePanel=ref("noVideo"), loading=ref("loading"),
             rewardedCoins=REWARDED_COINS, rewardedCoinsText=ref("coinsText", "Text"),
             stars=[ref("stars3", "Image"), ref("stars2", "Image"), ref("stars1", "Image")]),
    ), children=[controls(), hud_bar(), objective_panel(), skip, *level_end_panels()], id=HUD)
    return canvas


# ----------------------------------------------------------------------------------------------


def scene():
    managers = obj("GameManagers", comps(
        comp("GamePlayManager", player=[ref("fighter%d" % i) for i in range(len(FIGHTERS))],
             spawanPoints=[ref("spawn%d" % i) for i in range(len(LEVELS))],
             pointingArrows=[ref("arrow%d" % i) for i in range(len(FIGHTERS))],
             cutSceneCamera=ref("cutSceneCamera", "Camera"), mainCamera=ref("camera", "Camera"),
             cutSceneObjects=[ref("cut0"), ref("cut1")]),
        comp("LevelManager", levels=[ref("level%d" % i) for i in range(len(LEVELS))]),
        comp("SoundManager", buttonSound="button", completeSound="complete", failSound="fail",
             playerPunchSound="player_punch", playerKickSound="player_kick",
             playerRoundKickSound="player_round_kick", playerKickImpactSound="player_kick_impact",
             playerPunchImpactSound="player_punch_impact", playerBlockingImpactSound="player_blocking_impact",
             enemyPunchSound="enemy_punch", enemyKickSound="enemy_kick", enemyPunchImpactSound="enemy_punch_impact",
             enemyKickImpactSound="enemy_kick_impact", fenceBreakingSound="fence_breaking",
             enemyDeathSound1="enemy_death1", enemyDeathSound2="enemy_death2", enemyDeathSound3="enemy_death3",
             enemyDeathSound4="enemy_death4", playerDeathSound="player_death", baseBallBatSound="baseball_bat",
             bgMusic=ref("music")),
        comp("AudioSource"),  # the effects' one-shots play through it
    ), children=[obj("BackgroundMusic", [component("AudioSource", clip="gameplay_music", loop=True, playOnAwake=True)],
                     id="music", active=False)], id="managers")
    # It looks past the fighter's shoulder at a point ahead of it, so the fighter stands in the
    # lower middle of the view, clear of the HUD's corners and top bar, with the street ahead.
    camera = obj("Main Camera", comps(
        comp("Camera", fieldOfView=PLAY_FOV, minHorizontalFieldOfView=PLAY_FOV, depth=0),
        comp("GameFollowCamera", distance=2.53, height=2.86, lookAhead=1.5, lookHeight=1.0)),
        id="camera", tag="MainCamera")
    camera["transform"] = place((0, 2.9, SPAWN_Z - 2.6), (20, 0, 0))
    shot = obj("CutSceneCamera", comps(comp("Camera", fieldOfView=55, minHorizontalFieldOfView=PLAY_FOV, depth=5)),
               id="cutSceneCamera", active=False)
    canvas = hud()
    roots = [managers, camera, shot, arena(), spawn_points(),
             *[level(i, stats) for i, stats in enumerate(LEVELS)],
             *[fighter(i, stats) for i, stats in enumerate(FIGHTERS)],
             *cut_scenes(), canvas]
    return roots


def main():
    roots = scene()
    write_scene(os.path.join(ROOT, "assets", "scenes", "Gameplay.json"), roots)
    for name, timeline in (("street_arrival", ARRIVAL), ("street_flyover", FLYOVER)):
        with open(os.path.join(ROOT, "assets", "timelines", name + ".json"), "w") as f:
            json.dump(timeline, f, indent=1)
            f.write("\n")
    if MISSING:
        print("left out, not registered yet: " + ", ".join(sorted(MISSING)))


if __name__ == "__main__":
    main()
