#pragma once
// A small reference database for the screens: drug groups for the working list, one interaction,
// and a drug register with the cases the search screen must handle. The table layouts follow
// the shipped database (the third column of birs is mnn1).
#include <string>

#include "tools/FixtureDatabase.h"

namespace screenstest {

inline constexpr const char* kSchema = R"(
CREATE TABLE birs (
  id INTEGER PRIMARY KEY, tip_criteriya INTEGER NOT NULL, mnn1 TEXT, mnn2 TEXT, effect TEXT,
  pole4 TEXT, obosnovanie TEXT, recomen TEXT, kachestvo TEXT, sila TEXT, dop TEXT,
  num1 NUMERIC, num2 NUMERIC);
CREATE TABLE birs_opisanie (id INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE grls_main3 (id INTEGER PRIMARY KEY, mnn_lo TEXT NOT NULL, torg_lo TEXT NOT NULL,
  up_case_torg_mnn TEXT NOT NULL);
CREATE TABLE info (id TEXT PRIMARY KEY, html TEXT NOT NULL);
CREATE TABLE history (id INTEGER PRIMARY KEY, versiya TEXT NOT NULL, data TEXT NOT NULL, opisanie TEXT NOT NULL);
)";

inline constexpr const char* kP450Table = R"(
CREATE TABLE p450_1 (LS TEXT, metabol TEXT, inhibitor TEXT, inductor TEXT, inf TEXT, inf_text TEXT);
)";

inline constexpr const char* kRows = R"(
INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
  (1, 0, 'Альфа', '$', NULL, 'Группа Г'),
  (2, 0, 'Бета', '$', NULL, 'Группа Г'),
  (3, 0, 'Дельта', '$', NULL, 'Группа один'),
  (4, 0, 'Дельта', '$', NULL, 'Группа два'),
  (5, 0, 'Лопинавир', '$', NULL, 'Ингибиторы протеазы'),
  (6, 0, 'Ритонавир', '$', NULL, 'Ингибиторы протеазы'),
  (7, 0, 'Ритонавир', '$', NULL, 'Усилители'),
  (8, 0, 'Д''Артаньян', '$', NULL, 'Мушкетёры'),
  (9, 0, 'Препарат "Икс"', '$', NULL, 'Кавычки'),
  (10, 0, 'Амиодарон', '$', NULL, 'Препараты удлиняющие QT'),
  (11, 0, 'Гидроксихлорохин', '$', NULL, 'Препараты удлиняющие QT'),
  (12, 0, 'Атазанавир', '$', NULL, 'Ингибиторы протеазы'),
  (13, 0, 'Дексмедетомидин', '$', NULL, 'Альфа-агонисты'),
  (14, 0, 'Эпсилон ', '$', NULL, 'Пробелы'),
  (20, 0, 'Альфа', 'Бета', 'усиливают друг друга', NULL);
INSERT INTO birs_opisanie (id, name) VALUES (1, 'Критерий 1');
INSERT INTO grls_main3 (id, mnn_lo, torg_lo, up_case_torg_mnn) VALUES
  (1, 'Лопинавир + Ритонавир', 'Калетра', 'КАЛЕТРА'),
  (2, 'Лопинавир + Ритонавир', 'Калетра', 'ЛОПИНАВИР + РИТОНАВИР'),
  (3, 'Амиодарон', 'Кордарон', 'КОРДАРОН'),
  (4, 'Амиодарон', 'Кордарон', 'КОРДАРОН РЕТАРД'),
  (5, 'Амиодарон', 'Амиокордин', 'АМИОКОРДИН'),
  (6, 'Амиодарон', 'Кордарон', 'АМИОДАРОН'),
  (7, 'Амиодарон', 'Амиокордин', 'АМИОДАРОН'),
  (8, 'АМИОДАРОН', 'Амио-Лекс', 'АМИО-ЛЕКС'),
  (9, 'Д''Артаньян', 'Мушкет', 'Д''АРТАНЬЯН'),
  (10, 'Препарат "Икс"', '"Икс"', '"ИКС"'),
  (11, 'Альфа', 'Альфин', 'АЛЬФА'),
  (12, 'Альфа', 'Альфин', 'АЛЬФИН'),
  (13, 'Бета', 'Бетин', 'БЕТА'),
  (14, 'Гамма', 'Гаммин', 'ГАММА');
INSERT INTO info (id, html) VALUES ('3', '<p>welcome</p>'), ('4', '<p>help</p>'), ('5', '<p>about</p>');
INSERT INTO history (id, versiya, data, opisanie) VALUES (1, '1.0', '2021', 'first');
)";

// Installs the fixture as the database resource; without the cytochrome P450 table the check
// fails in its second section.
inline void InstallScreensDatabase(bool withP450 = true) {
    std::string sql = std::string(kSchema) + (withP450 ? kP450Table : "") + kRows;
    packer::InstallFixtureDatabase(sql);
}

// As above, without the drug register, so that every search fails.
inline void InstallDatabaseWithoutRegister() {
    std::string sql = std::string(kSchema) + kP450Table + kRows;
    sql += "DROP TABLE grls_main3;";
    packer::InstallFixtureDatabase(sql);
}

}  // namespace screenstest
