-- Reference database of Nolvira. Plain SQLite; the packer loads the .tsv files of this folder
-- into these tables, then enciphers the file.
--
-- birs: interaction findings, drug-group membership, QT-prolonging drugs, notes on single drugs
-- and the criteria rows for older patients. Tables read with "select *" print the THIRD column,
-- so that column is mnn1: the drug the row is about, as it should read in the QT warning and in
-- the anticholinergic paragraph. tip_criteriya is INTEGER so that both 0 and "0" compare equal;
-- num1/num2 are NUMERIC so that the clearance bounds compare as numbers.
CREATE TABLE birs (
  id            INTEGER PRIMARY KEY,
  tip_criteriya INTEGER NOT NULL,
  mnn1          TEXT,
  mnn2          TEXT,
  effect        TEXT,
  pole4         TEXT,
  obosnovanie   TEXT,
  recomen       TEXT,
  kachestvo     TEXT,
  sila          TEXT,
  dop           TEXT,
  num1          NUMERIC,
  num2          NUMERIC
);

-- Titles of the five criteria subsections; id equals the criterion type.
CREATE TABLE birs_opisanie (
  id   INTEGER PRIMARY KEY,
  name TEXT NOT NULL
);

-- Cytochrome P450 profile per drug. Isoenzymes are written one way only (CYP3A4, CYP2D6, ...),
-- separated by ", "; "-" means none. inf is the text "1" when inf_text holds a remark.
CREATE TABLE p450_1 (
  LS        TEXT NOT NULL,
  metabol   TEXT NOT NULL,
  inhibitor TEXT NOT NULL,
  inductor  TEXT NOT NULL,
  inf       TEXT,
  inf_text  TEXT
);

-- Drug register searched by the drug search screen. mnn_lo is the INN as the user's list shows
-- it (components of a combination joined by " + "), torg_lo the trade name. Every product has
-- two rows: one keyed by its trade name and one keyed by its INN, both in upper case, so that
-- typing the beginning of either finds it; the search selects distinct (INN, trade name) pairs.
CREATE TABLE grls_main3 (
  id               INTEGER PRIMARY KEY,
  mnn_lo           TEXT NOT NULL,
  torg_lo          TEXT NOT NULL,
  up_case_torg_mnn TEXT NOT NULL
);

-- HTML texts: "3" welcome, "4" help, "5" about. The screens read the second column.
CREATE TABLE info (
  id   TEXT PRIMARY KEY,
  html TEXT NOT NULL
);

-- Version history; the screen prints columns 2 to 4: version, date, what changed.
CREATE TABLE history (
  id       INTEGER PRIMARY KEY,
  versiya  TEXT NOT NULL,
  data     TEXT NOT NULL,
  opisanie TEXT NOT NULL
);

-- Older list of INNs, kept for the stored layout's search statement.
CREATE TABLE grls_main (
  mnn TEXT NOT NULL
);
