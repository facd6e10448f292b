// Writes a synthetic university in the data file's format, the same bytes for the same preset
// and seed. Names are Big5 of realistic lengths; each course's teacher is drawn from the whole
// school, so most links cross units; a few teachers share a name with an earlier one.
//
//   courses_generate PRESET SEED OUT
//
// Besides OUT it writes OUT.teacher: the name of a teacher of the last college that no other
// teacher bears, so a lookup of it must walk the whole school.
//
// The preset "crafted" is an attack: its teachers' names are chosen so that the C++ library's
// unkeyed hash of strings gives them all one hash, as someone who may write the list could
// choose them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "colliding_names.h"

namespace {

struct Preset {
  const char* name;
  int colleges;
  int units;
  int teachers;
  int courses;
  bool crafted = false;  // teachers' names chosen to collide under the unkeyed hash
};

const Preset kPresets[] = {
    {"tiny", 3, 12, 60, 400},
    {"university", 10, 120, 2000, 40000},
    {"large", 50, 1000, 20000, 400000},
    {"huge", 100, 2000, 50000, 1000000},
    {"crafted", 1, 2, 80000, 80000, true},
};

class Generator {
 public:
  explicit Generator(uint64_t seed) : random_(seed) {}

  // A whole number in [low, high]. Spelled out so the bytes do not depend on the library.
  int between(int low, int high) {
    return low + static_cast<int>(random_() % static_cast<uint64_t>(high - low + 1));
  }

  // `characters` common Big5 characters (lead bytes A4-C5, either trail range).
  std::string big5(int characters) {
    std::string text;
    for (int i = 0; i < characters; ++i) {
      text.push_back(static_cast<char>(between(0xA4, 0xC5)));
      const int trail = between(0, 157 - 1);
      text.push_back(static_cast<char>(trail < 63 ? 0x40 + trail : 0xA1 + trail - 63));
    }
    return text;
  }

  std::string code() {
    std::string text;
    text.push_back(static_cast<char>('A' + between(0, 25)));
    text.push_back(static_cast<char>('A' + between(0, 25)));
    text += std::to_string(between(1000, 9999));
    return text;
  }

 private:
  std::mt19937_64 random_;
};

struct Unit {
  std::string name;
  std::vector<int> teachers;  // indexes into the school's teacher names
  std::vector<int> courses;   // indexes into the school's courses
};

struct Course {
  std::string name;
  std::string code;
  int year;
  int semester;
  int teacher;
};

void writeUnit(std::ostream& out, const Unit& unit, const std::vector<std::string>& teacherNames,
               const std::vector<Course>& courses) {
  out << unit.name << '\n' << unit.teachers.size() << '\n';
  for (const int teacher : unit.teachers) out << teacherNames[teacher] << '\n';
  out << unit.courses.size() << '\n';
  for (const int index : unit.courses) {
    const Course& c = courses[index];
    out << c.name << '\n'
        << c.code << '\n'
        << c.year << '\n'
        << c.semester << '\n'
        << teacherNames[c.teacher] << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: courses_generate PRESET SEED OUT\n";
    return 2;
  }
  const Preset* preset = nullptr;
  for (const Preset& p : kPresets) {
    if (std::strcmp(p.name, argv[1]) == 0) preset = &p;
  }
  if (preset == nullptr) {
    std::cerr << "unknown preset " << argv[1] << " (tiny, university, large, huge, crafted)\n";
    return 2;
  }
  Generator gen(std::strtoull(argv[2], nullptr, 10));

  // Units: each college gets an equal share, a random part of them institutes.
  std::vector<std::vector<Unit>> departments(preset->colleges), institutes(preset->colleges);
  std::vector<Unit*> units;
  for (int c = 0; c < preset->colleges; ++c) {
    const int count = preset->units / preset->colleges;
    const int instituteCount = gen.between(count / 4, count / 2);
    departments[c].resize(count - instituteCount);
    institutes[c].resize(instituteCount);
    for (Unit& u : departments[c]) units.push_back(&u);
    for (Unit& u : institutes[c]) units.push_back(&u);
  }
  for (Unit* unit : units) unit->name = gen.big5(gen.between(4, 10));

  // Teachers, spread over the units; about one in a hundred shares an earlier one's name.
  std::vector<std::string> teacherNames;
  std::set<std::string> used;  // not hashed: the crafted names collide
  const std::vector<std::string> crafted =
      preset->crafted ? collidingNames(preset->teachers) : std::vector<std::string>();
  for (int t = 0; t < preset->teachers; ++t) {
    std::string name;
    if (preset->crafted) {
      name = crafted[t];
    } else if (t > 0 && gen.between(1, 100) == 1) {
      name = teacherNames[gen.between(0, t - 1)];
    } else {
      const int roll = gen.between(1, 10);
      name = gen.big5(roll == 1 ? 2 : roll == 2 ? 4 : 3);
    }
    teacherNames.push_back(name);
    used.insert(name);
  }
  std::vector<int> unitOfTeacher(preset->teachers);
  for (int t = 0; t < preset->teachers; ++t)
    unitOfTeacher[t] = gen.between(0, static_cast<int>(units.size()) - 1);
  // The very last unit gets one more teacher, with a name nobody else has.
  std::string lastName;
  do {
    lastName = gen.big5(3);
  } while (used.count(lastName) != 0);
  teacherNames.push_back(lastName);
  unitOfTeacher.push_back(static_cast<int>(units.size()) - 1);
  for (size_t t = 0; t < teacherNames.size(); ++t)
    units[unitOfTeacher[t]]->teachers.push_back(static_cast<int>(t));

  std::vector<Course> courses(preset->courses);
  for (int i = 0; i < preset->courses; ++i) {
    Course& c = courses[i];
    c.name = gen.big5(gen.between(4, 12));
    c.code = gen.code();
    c.year = gen.between(90, 115);
    c.semester = gen.between(1, 2);
    c.teacher = gen.between(0, preset->teachers - 1);
    units[gen.between(0, static_cast<int>(units.size()) - 1)]->courses.push_back(i);
  }

  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out << gen.big5(4) << '\n' << preset->colleges << '\n';
  for (int c = 0; c < preset->colleges; ++c) {
    out << gen.big5(gen.between(4, 10)) << '\n' << departments[c].size() << '\n';
    for (const Unit& u : departments[c]) writeUnit(out, u, teacherNames, courses);
    out << institutes[c].size() << '\n';
    for (const Unit& u : institutes[c]) writeUnit(out, u, teacherNames, courses);
  }
  out.close();
  std::ofstream teacher(std::string(argv[3]) + ".teacher", std::ios::binary | std::ios::trunc);
  teacher << lastName << '\n';
  teacher.close();
  if (!out || !teacher) {
    std::cerr << "cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
