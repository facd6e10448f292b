// The page's search box: as one types, it keeps the course rows in which every word is held by
// the course's name, its code, its teacher's name or its unit's name, and the teachers whose
// name or unit's name holds every word; ASCII letters in either case, other characters as
// they are. A unit, and its entry in the contents, stays while anything of it stays, or while
// its own name holds every word; a college while one of its units stays. Without this script
// the page shows everything, and no search box. A heading stays only over something shown; a
// search that keeps nothing says so where the list would be, and the contents go with it.
(function () {
  'use strict';
  var search = document.getElementById('search');
  var input = document.getElementById('words');
  var status = document.getElementById('status');
  var count = document.getElementById('count');
  var teacherCount = document.getElementById('teachers');
  var contents = document.querySelector('nav');
  var nothing = document.getElementById('nothing');

  function fold(text) {
    return text.replace(/[A-Z]+/g, function (capitals) { return capitals.toLowerCase(); });
  }
  function each(list, visit) { Array.prototype.forEach.call(list, visit); }
  // A name's text; a record's key holds its names apart by a line end, which no word holds.
  function text(node) { return node.textContent; }

  var entries = {};
  each(document.querySelectorAll('nav a'), function (link) {
    entries[link.getAttribute('href').slice(1)] = link.parentNode;
  });
  var colleges = [];
  each(document.querySelectorAll('section.college'), function (section) {
    var college = { node: section, entry: entries[section.id], units: [] };
    each(section.querySelectorAll('section.unit'), function (unitSection) {
      var name = fold(text(unitSection.querySelector('h3 .name')));
      var unit = {
        node: unitSection, entry: entries[unitSection.id], name: name,
        teacherHeading: unitSection.querySelector('h4'),
        teacherList: unitSection.querySelector('.teachers'),
        courseTable: unitSection.querySelector('.courses'),
        teachers: [], rows: []
      };
      each(unitSection.querySelectorAll('.teachers li'), function (item) {
        unit.teachers.push({ node: item, key: fold(text(item)) + '\n' + name });
      });
      each(unitSection.querySelectorAll('tbody tr'), function (row) {
        var cells = row.cells;
        var key = text(cells[0]) + '\n' + text(cells[1]) + '\n' + text(cells[4]);
        unit.rows.push({ node: row, key: fold(key) + '\n' + name });
      });
      college.units.push(unit);
    });
    colleges.push(college);
  });

  function holdsAll(key, words) {
    for (var i = 0; i < words.length; ++i) {
      if (key.indexOf(words[i]) < 0) return false;
    }
    return true;
  }
  function show(node, shown) {
    if (node && node.hidden === shown) node.hidden = !shown;
  }
  // Shows the items whose key holds every word; how many.
  function keep(items, words) {
    var kept = 0;
    items.forEach(function (item) {
      var shown = holdsAll(item.key, words);
      show(item.node, shown);
      if (shown) ++kept;
    });
    return kept;
  }

  function apply() {
    var words = fold(input.value).split(/\s+/).filter(function (word) { return word !== ''; });
    var courses = 0;
    var teachersKept = 0;
    var shownColleges = 0;
    colleges.forEach(function (college) {
      var units = 0;
      college.units.forEach(function (unit) {
        var teachers = keep(unit.teachers, words);
        var rows = keep(unit.rows, words);
        courses += rows;
        teachersKept += teachers;
        // A heading with nothing under it goes with its list; "none" stays under its own.
        var teachersShown = teachers > 0 || unit.teachers.length === 0;
        show(unit.teacherHeading, teachersShown);
        show(unit.teacherList, teachersShown);
        show(unit.courseTable, rows > 0);
        var shown = words.length === 0 || teachers + rows > 0 || holdsAll(unit.name, words);
        show(unit.node, shown);
        show(unit.entry, shown);
        if (shown) ++units;
      });
      var collegeShown = words.length === 0 || units > 0;
      show(college.node, collegeShown);
      show(college.entry, collegeShown);
      if (collegeShown) ++shownColleges;
    });
    show(contents, words.length === 0 || shownColleges > 0);
    show(nothing, words.length > 0 && shownColleges === 0);
    count.textContent = String(courses);
    teacherCount.textContent = String(teachersKept);
    show(status, words.length > 0);
  }

  input.addEventListener('input', apply);
  search.hidden = false;
  if (input.value !== '') apply();  // a box that the browser filled in again
})();
