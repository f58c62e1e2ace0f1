#!/usr/bin/env python3
"""Lays out the simulator root as the simulator's install folder would be.

Writes the simulator's marker file, the folders the programs expect and one
aircraft configuration per model of the load editor, with realistic weights
and stations.  Other generators and the programs' builds fill the folders
(the gauge module with its panel configurations, the Navcomputer copies).

usage: generate_layout.py --root SIMROOT --image-set SET --stamp FILE
"""

import argparse
import os

CRLF = "\r\n"
KG_PER_LB = 0.45359

# ---------------------------------------------------------------- models
# folder, title, engines (count, kind, shp or thrust), span ft, wing area ft2,
# MTOW kg, empty lb, fuel gal per wing tank, centre tank gal, length ft,
# rows of the seat map (one station each), third hold, cargo defaults kg,
# cruise kt, atc type and model.
MODELS = [
    ("ATR 42-300 Aerovane Pro", "ATR 42-300", (2, "turboprop", 2000), 80.6, 586, 16900, 22675.0, 822, 0, 74.4, 12, False, (720, 540), 265, "ATR", "AT43"),
    ("ATR 42-500 Aerovane Pro", "ATR 42-500", (2, "turboprop", 2400), 80.6, 586, 18600, 24802.0, 822, 0, 74.4, 13, False, (576, 540), 300, "ATR", "AT45"),
    ("ATR 72-200 Aerovane Pro", "ATR 72-200", (2, "turboprop", 2400), 88.8, 657, 22000, 27558.0, 822, 0, 89.1, 17, False, (552, 576), 275, "ATR", "AT72"),
    ("ATR 72-200_72 Aerovane Pro", "ATR 72-200 (72 seats)", (2, "turboprop", 2400), 88.8, 657, 22000, 27337.0, 822, 0, 89.1, 20, False, (364, 576), 275, "ATR", "AT72"),
    ("ATR 72-200F Aerovane Pro", "ATR 72-200 Freighter", (2, "turboprop", 2400), 88.8, 657, 22000, 26455.0, 822, 0, 89.1, 10, False, (0, 0), 275, "ATR", "AT72"),
    ("ATR 72-212 Aerovane Pro", "ATR 72-212", (2, "turboprop", 2750), 88.8, 657, 22000, 28219.0, 822, 0, 89.1, 18, False, (540, 576), 275, "ATR", "AT72"),
    ("ATR 72-500 Aerovane Pro", "ATR 72-500", (2, "turboprop", 2750), 88.8, 657, 22000, 28550.0, 822, 0, 89.1, 18, False, (552, 576), 275, "ATR", "AT75"),
    ("BAe 146-200 Aerovane Pro", "BAe 146-200", (4, "jet", 7000), 86.0, 832, 42184, 50700.0, 1000, 1130, 93.7, 19, False, (1130, 450), 426, "BAe", "B462"),
    ("BAe 146-300 Aerovane Pro", "BAe 146-300", (4, "jet", 7000), 86.0, 832, 46040, 52900.0, 1000, 1130, 101.7, 22, False, (1600, 600), 426, "BAe", "B463"),
    ("BAe 146-300QT Aerovane Pro", "BAe 146-300 Quiet Trader", (4, "jet", 7000), 86.0, 832, 46040, 51100.0, 1000, 1130, 101.7, 12, False, (0, 0), 426, "BAe", "B463"),
    ("Airbus A319 Aerovane Pro", "Airbus A319-100", (2, "jet", 23500), 111.9, 1320, 70000, 89950.0, 1816, 2179, 111.0, 24, True, (1030, 430), 447, "Airbus", "A319"),
    ("Airbus A320 Aerovane Pro", "Airbus A320-200", (2, "jet", 27000), 111.9, 1320, 73500, 93900.0, 1816, 2179, 123.3, 25, True, (3000, 3000), 447, "Airbus", "A320"),
]

def lb(kg):
    return int(round(kg / KG_PER_LB))


def stations(model):
    """Station list (name, pounds, x ft from the datum) in the load editor's order."""
    _, _, _, _, _, _, _, _, _, length, rows, third_hold, (fwd, aft), _, _, _ = model
    nose = length * 0.45
    tail = -length * 0.42
    out = [("crew", lb(2 * 84), nose - 4), ("attendants front", lb(84), nose - 10), ("attendants rear", lb(84), tail + 6),
           ("forward hold", lb(fwd), nose - 14), ("aft hold", lb(aft), tail + 10)]
    if "QT" in model[0]:
        # The Quiet Trader has no holds or attendants: its cargo positions follow the crew.
        out = out[:1]
    if third_hold:
        out.append(("third hold", lb(375 if fwd < 2000 else 1500), tail + 16))
    first, last = nose - 16, tail + 14
    for r in range(rows):
        x = first + (last - first) * r / max(rows - 1, 1)
        out.append((f"row {r + 1}", 0, x))
    return out


def aircraft_cfg(model):
    (folder, title, (engines, kind, power), span, area, mtow, empty, tank, centre, length, rows, third_hold,
     _, cruise, atc_type, atc_model) = model
    st = stations(model)
    lines = [
        "[fltsim.0]",
        f"title={title} Aerovane Pro",
        "sim=aircraft",
        "model=",
        "panel=",
        "sound=",
        "texture=",
        "atc_id=D-AERO",
        "atc_airline=AEROVANE",
        "atc_flight_number=42",
        f"ui_manufacturer={atc_type}",
        f"ui_type={title}",
        "ui_variation=Aerovane Professional",
        f"description={title} with the Aerovane Professional cockpit.",
        "",
        "[General]",
        f"atc_type={atc_type}",
        f"atc_model={atc_model}",
        "editable=1",
        "Category=airplane",
        f"performance=Cruise speed {cruise} kt, maximum takeoff weight {mtow} kg",
        "",
        "[WEIGHT_AND_BALANCE]",
        f"max_gross_weight={lb(mtow)}",
        f"empty_weight={empty:.1f}",
        "reference_datum_position=0.0, 0.0, 0.0",
        "empty_weight_CG_position=-1.5, 0.0, 0.0",
        f"empty_weight_pitch_MOI={int(empty * length * 0.9)}",
        f"empty_weight_roll_MOI={int(empty * span * 0.45)}",
        f"empty_weight_yaw_MOI={int(empty * length * 1.2)}",
        "empty_weight_coupled_MOI=0",
        f"max_number_of_stations={len(st)}",
    ]
    for n, (name, pounds, x) in enumerate(st):
        lines.append(f"station_load.{n}={pounds}, {x:.1f}, 0.0, 0.0  // {name}")
    lines += ["", "[GeneralEngineData]", f"engine_type={5 if kind == 'turboprop' else 1}", f"number_of_engines={engines}"]
    for e in range(engines):
        y = (e - (engines - 1) / 2) * 14.0
        lines.append(f"Engine.{e}={1.5:.1f}, {y:.1f}, -2.0")
    lines += ["fuel_flow_scalar=1.0", "min_throttle_limit=-0.25", ""]
    if kind == "turboprop":
        lines += ["[propeller]", "thrust_scalar=1.0", "propeller_type=0", "propeller_diameter=13.0",
                  "propeller_blades=4" if power < 2500 else "propeller_blades=6", "beta_max=80.0", "beta_min=10.0",
                  "min_gov_rpm=1000", "prop_reverse_available=1", "", "[TurbineEngineData]",
                  f"power_scalar=1.0", f"maximum_torque={int(power * 5252 / 1212)}", ""]
    else:
        lines += ["[TurbineEngineData]", f"static_thrust={power}", "reverser_available=1", ""]
    lines += ["[fuel]", f"LeftMain=-2.0, -12.0, 0.0, {tank}, 5", f"RightMain=-2.0, 12.0, 0.0, {tank}, 5"]
    if centre:
        lines.append(f"Center1=0.0, 0.0, -1.0, {centre}, 10")
    lines += ["fuel_type=2", "number_of_tank_selectors=2", "", "[flaps.0]", "type=1", "span-outboard=0.6",
              "extending-time=8"] + [f"flaps-position.{n}={d}" for n, d in enumerate(flap_detents(folder))] + ["",
              "[airplane_geometry]", f"wing_area={area}", f"wing_span={span}", "wing_root_chord=8.5",
              "wing_dihedral=2.5", "wing_incidence=3.0", "", "[Reference Speeds]", f"cruise_speed={cruise}",
              "max_indicated_speed=250" if kind == "turboprop" else "max_indicated_speed=300",
              "", "[Views]", "eyepoint=" + f"{length * 0.45 - 2:.1f}, -1.7, 3.2", ""]
    return CRLF.join(lines)


def flap_detents(folder):
    """The flap lever's gates in degrees: the ATR 42-300 0/15/30/45, the 42-500 0/15/25/35, the ATR 72s
    0/15/30; the other aircraft a lever of four gates."""
    if "ATR 42-300" in folder:
        return [0, 15, 30, 45]
    if "ATR 42" in folder:
        return [0, 15, 25, 35]
    if "ATR 72" in folder:
        return [0, 15, 30]
    return [0, 15, 30, 35]


# ---------------------------------------------------------------- output


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="latin-1", newline="") as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--image-set", required=True, help="name of the CDU image set (folder Images.<set>)")
    ap.add_argument("--stamp", required=True)
    args = ap.parse_args()
    root = args.root

    # The simulator's own program: its presence marks the folder as the simulator's.
    write(os.path.join(root, "FS9.exe"), "Stand-in for the simulator program; marks this folder as its install folder.\r\n")
    folders = ["Gauges", "Sound/Zelta", "Aircraft/Zelta", "Pilots", "SnapIT/Positions",
               "Skyrail Software/Waypoint Navigator/Data/SID", "Skyrail Software/Waypoint Navigator/Data/STAR",
               "Skyrail Software/Waypoint Navigator/Help", "Skyrail Software/Waypoint Navigator/Tutorials/wavs",
               "Skyrail Software/Waypoint Navigator/Saved Plans",
               f"Skyrail Software/Waypoint Navigator/Images.{args.image_set}/Buttons"]
    for d in folders:
        os.makedirs(os.path.join(root, *d.split("/")), exist_ok=True)

    for model in MODELS:
        write(os.path.join(root, "Aircraft", model[0], "aircraft.cfg"), aircraft_cfg(model))

    os.makedirs(os.path.dirname(os.path.abspath(args.stamp)), exist_ok=True)
    with open(args.stamp, "w", encoding="utf-8") as f:
        f.write("layout written\n")


if __name__ == "__main__":
    main()
