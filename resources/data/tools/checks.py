"""Loads schema.sql and the table sources into SQLite and checks them as the application reads them."""
import os
import sqlite3

import tsv


def load(data_dir):
    db = sqlite3.connect(":memory:")
    db.create_function("LiteUserFunc_upcase", 1, lambda v: "" if v is None else str(v).upper())
    with open(os.path.join(data_dir, "schema.sql"), encoding="utf-8") as f:
        db.executescript(f.read())
    tables = [r[0] for r in db.execute("select name from sqlite_master where type='table'")]
    for table in tables:
        path = os.path.join(data_dir, table + ".tsv")
        if not os.path.exists(path):
            continue
        columns, rows = tsv.read(path)
        for i, row in enumerate(rows):
            for j, v in enumerate(row):
                if v is not None and v.startswith("<<"):
                    with open(os.path.join(data_dir, v[2:]), encoding="utf-8") as f:
                        row[j] = f.read()
        marks = ",".join("?" * len(columns))
        db.executemany(f"insert into [{table}] ({','.join(columns)}) values ({marks})", rows)
    return db


def run(data_dir):
    db = load(data_dir)
    failures = []
    for name in sorted(n for n in globals() if n.startswith("check_")):
        try:
            globals()[name](db, failures)
        except sqlite3.OperationalError as e:
            failures.append(f"{name}: {e}")
    for table in ["birs", "birs_opisanie", "p450_1", "grls_main3", "grls_main", "info", "history"]:
        try:
            n = db.execute(f"select count(*) from [{table}]").fetchone()[0]
        except sqlite3.OperationalError:
            n = "-"
        print(f"{table}: {n}")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


def search(db, text):
    pattern = text.upper() + "%"
    return db.execute("select distinct replace(mnn_lo, ' + ', '+') as mnn, torg_lo from grls_main3 "
                      "where up_case_torg_mnn like ?", (pattern,)).fetchall()


def register_names(db):
    """Upper-case names the check can hold for a picked drug: the INN as shown and its components."""
    names = set()
    for (mnn,) in db.execute("select distinct mnn_lo from grls_main3"):
        names.add(mnn.replace(" + ", "+").upper())
        for part in mnn.split(" + "):
            names.add(part.upper())
    return names


def check_register_keys(db, failures):
    for mnn, torg, key in db.execute("select mnn_lo, torg_lo, up_case_torg_mnn from grls_main3"):
        if key != key.upper() or key.strip() != key:
            failures.append(f"register key not upper case: {key!r}")
        if "+" in mnn and "  " in mnn:
            failures.append(f"combination spacing: {mnn!r}")
        parts = mnn.split(" + ")
        if "+" in mnn.replace(" + ", "") or any(p != p.strip() or not p for p in parts):
            failures.append(f"combination must be written 'A + B': {mnn!r}")
    n = db.execute("select count(*) from grls_main3").fetchone()[0]
    if n < 500:
        failures.append(f"register has {n} rows, fewer than 500")


def check_register_search(db, failures):
    for inn in ["Гидроксихлорохин", "Амиодарон", "Дексмедетомидин", "Атазанавир"]:
        if not any(m == inn for m, _ in search(db, inn[:4])):
            failures.append(f"example drug {inn} not found by its beginning")
    if not any(m == "Амиодарон" for m, _ in search(db, "корд")):
        failures.append("trade name search broken")
