#!/usr/bin/python3
"""The exported page in a real browser, headless Chromium driven by WebDriver.

Every unit and course of a fixture is on the page in the order of the file with its exact text;
typing words keeps exactly the rows and teachers that the page's rule keeps; hostile names run
nothing, fetch nothing and show as text; the page reads at a phone's width; and its print holds
every course, a short table on one page, a long one with its heading on every page, and no
unit's heading apart from the start of its table. Two checkers nobody here wrote judge it:
axe-core (its WCAG 2.0-2.2 A and AA rules, at a desktop's and a phone's width and after
searches) and the Nu Html Checker (no error), from the npm registry in build/checkers
(.ci/run installs them; elsewhere their checks are skipped, and under CI they must be there).

Usage: page_browser.py PROGRAM          the test (exit status 77: skipped, no browser)
       page_browser.py PROGRAM --screenshot LIST PNG [WIDTH HEIGHT]
                                        a picture of LIST's page, for the README (900 by
                                        1000 pixels; 360 by 740 as a phone)
       page_browser.py PROGRAM --time LIST WORD
                                        how long LIST's page takes to export, to open, and
                                        to keep what holds WORD (typed at once), in seconds
"""
import base64
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77

# The fixture: colleges of (name, departments, institutes); units of (name, teachers, courses);
# courses of (name, code, year, semester, teacher).
LONG_UNIT = ("長表學系", ["林一"],
             [("長課程%03d" % i, "LONG%03d" % i, 113, 1 + i % 2, "林一") for i in range(150)])
COLLEGES = [
    ('理學院 & "總"', [
        ("物理學系", ["王大明", "許功", "O'Brien"], [
            ("普通物理", "PHYS1001", 112, 1, "王大明"),
            ("普通物理", "PHYS1001", 113, 1, "王大明"),
            ("  量子  力學 ", "phys3001", 113, 2, "許功"),
            ("程式設計", "CS1003", 114, 1, "O'Brien"),
            ("A<B & C>D", "X&Y", 93, -1, "許功"),
            ("路徑 C:\\功課", "PATH1", 93, 1, "許功"),
        ]),
        ("資訊<工程>學系", ["陳小明"], [
            ("<script>alert(1)</script>", "CS2001", 112, 2, "陳小明"),
            ("<img src=x onerror=alert(2)>", "CS2002", 113, 1, '"><svg onload=alert(3)>'),
            ("功課\x1b[31m紅\x7f", "CS2003", 113, 1, "陳小明"),
            ('<a href="https://example.com/x.png">連結</a>', "CS2004", 114, 2, "陳小明"),
            ("</title></table><script>alert(5)</script>", "&amp;", 114, 2, "陳小明"),
        ]),
    ], [
        ("光電研究所", ["黃淑芬", "王大明"], [("雷射物理", "OPT5001", 113, 1, "黃淑芬")]),
    ]),
    ("工學院", [("機械工程學系", [], []), LONG_UNIT],
     [("材料研究所", ["林一"], [("材料科學", "MSE5001", 113, 1, "林一")])]),
    ("人文學院", [], []),
]
SCHOOL = "北山大學 <i>&</i>"


def list_bytes(school, colleges):
    lines = [school, str(len(colleges))]
    for name, departments, institutes in colleges:
        lines.append(name)
        for units in (departments, institutes):
            lines.append(str(len(units)))
            for unit, teachers, courses in units:
                lines += [unit, str(len(teachers))] + teachers + [str(len(courses))]
                for course in courses:
                    lines += [str(field) for field in course]
    return ("\n".join(lines) + "\n").encode("cp950")


def shown(name):
    """A name as the page shows it: each control as a visible escape."""
    return re.sub("[\x00-\x1f\x7f]",
                  lambda m: "^?" if m.group() == "\x7f" else "^" + chr(ord(m.group()) + 0x40),
                  name)


def fold(text):
    return re.sub("[A-Z]+", lambda m: m.group().lower(), text)


def units_of(colleges):
    for _, departments, institutes in colleges:
        for kind, units in (("學系", departments), ("研究所", institutes)):
            for unit in units:
                yield kind, unit


def export(program, folder):
    page = subprocess.run([program, "--export", "html"], cwd=folder, check=True,
                          stdout=subprocess.PIPE, env=dict(os.environ, LC_ALL="C")).stdout
    path = os.path.join(folder, "page.html")
    with open(path, "wb") as out:
        out.write(page)
    return path


def browser(folder):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--user-data-dir=" + os.path.join(folder, "profile"), "--lang=zh-TW"):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    # Chromium keeps more than its profile under the home (its crash reports, dconf's cache)
    # and among the temporary files: it gets a home and a TMPDIR of its own in the folder, so
    # that nothing of the tester's is read or left.
    home = os.path.join(folder, "home")
    own = dict(os.environ, HOME=home, TMPDIR=os.path.join(folder, "tmp"))
    for variable, under in (("XDG_CONFIG_HOME", ".config"), ("XDG_CACHE_HOME", ".cache"),
                            ("XDG_DATA_HOME", ".local/share")):
        own[variable] = os.path.join(home, under)
    for made in (home, own["TMPDIR"]):
        os.makedirs(made, exist_ok=True)
    return webdriver.Chrome(service=Service(shutil.which("chromedriver"), env=own), options=options)


class Failures:
    def __init__(self):
        self.count = 0

    def check(self, holds, what):
        if not holds:
            self.count += 1
            print("FAILED: " + what)


# A unit off the screen is not laid out (content-visibility: auto), and innerText is the text
# as laid out: each unit is laid out for the reading, then left to the page again.
READ_PAGE = """
const units = document.querySelectorAll('section.unit');
units.forEach(unit => { unit.style.contentVisibility = 'visible'; });
const text = node => node.innerText;
const page = {
  title: document.title,
  heading: text(document.querySelector('h1')),
  colleges: Array.from(document.querySelectorAll('section.college > h2'), text),
  contents: Array.from(document.querySelectorAll('nav a'), text),
  levels: Array.from(document.querySelectorAll('h1, h2, h3, h4'), h => Number(h.tagName[1])),
  units: Array.from(document.querySelectorAll('section.unit'), unit => ({
    kind: unit.querySelector('h3 .kind').textContent,
    name: text(unit.querySelector('h3 .name')),
    caption: unit.querySelector('caption') ? text(unit.querySelector('caption')) : null,
    teachers: Array.from(unit.querySelectorAll('.teachers li'), text),
    rows: Array.from(unit.querySelectorAll('tbody tr'), row => Array.from(row.cells, text)),
  })),
};
units.forEach(unit => { unit.style.contentVisibility = ''; });
return page;
"""

VISIBLE = """
// Shown, or shown once scrolled to (a unit off the screen is not laid out).
const seen = node => node.checkVisibility();
// The text that the style puts before or after a node (a separator), as it reads.
const generated = (node, where) => {
  const content = getComputedStyle(node, where).content;
  return content.startsWith('"') ? JSON.parse(content) : '';
};
return {
  rows: Array.from(document.querySelectorAll('tbody tr')).filter(seen)
            .map(row => row.cells[1].textContent + ' ' + row.cells[2].textContent),
  teachers: Array.from(document.querySelectorAll('.teachers li')).filter(seen)
                .map(item => item.closest('section.unit').id + ' ' + item.textContent),
  units: Array.from(document.querySelectorAll('section.unit')).filter(seen).map(u => u.id),
  contents: Array.from(document.querySelectorAll('nav li')).filter(seen).length,
  contentsHeading: seen(document.getElementById('contents')),
  nothing: Array.from(document.querySelectorAll('main > p')).filter(seen).map(p => p.innerText),
  // Each shown unit's teachers as they read: the heading shown or not, then the list's text.
  teacherLines: Array.from(document.querySelectorAll('section.unit')).filter(seen).map(u => {
    const list = u.querySelector('.teachers, .none');
    const items = list && seen(list) && list.matches('.teachers')
        ? Array.from(list.children).filter(seen) : [];
    const read = items.length ? items.map(item => generated(item, '::before') +
                                                  item.textContent + generated(item, '::after'))
                              : list && seen(list) ? [list.textContent] : [];
    return u.id + ' ' + (seen(u.querySelector('h4')) ? '教師 ' : '') +
           read.join('').replace(/\s+/g, '');
  }),
  count: seen(document.getElementById('status'))
             ? document.getElementById('count').textContent : null,
  status: seen(document.getElementById('status'))
              ? document.getElementById('status').textContent : null,
};
"""


def check_text_and_order(driver, failures):
    page = driver.execute_script(READ_PAGE)
    failures.check(page["title"] == SCHOOL and page["heading"] == SCHOOL, "the school's name")
    failures.check(page["colleges"] == [shown(c[0]) for c in COLLEGES], "the colleges")
    levels = page["levels"]
    failures.check(levels[0] == 1 and all(b <= a + 1 for a, b in zip(levels, levels[1:])),
                   "headings in order: %s" % levels)
    expected = []
    for kind, (name, teachers, courses) in units_of(COLLEGES):
        expected.append({
            "kind": kind, "name": shown(name),
            "caption": shown(name) + "的課程" if courses else None,
            "teachers": [shown(t) for t in teachers],
            "rows": [[shown(str(field)) for field in course] for course in courses],
        })
    failures.check(page["units"] == expected, "every unit and course, exactly, in order")
    contents = []
    for name, departments, institutes in COLLEGES:
        contents.append(shown(name))
        contents += [kind + " " + shown(unit[0])
                     for kind, units in (("學系", departments), ("研究所", institutes))
                     for unit in units]
    failures.check(page["contents"] == contents, "the contents")


def expected_filter(words):
    """The rows, teachers and units that typing `words` keeps, and how each kept unit's
    teachers read."""
    words = [fold(w) for w in words]
    rows, teachers, units, lines = [], [], [], []
    place = 0
    for c, (_, departments, institutes) in enumerate(COLLEGES):
        for letter, kind_units in (("d", departments), ("i", institutes)):
            for u, (name, unit_teachers, courses) in enumerate(kind_units):
                unit_id = "c%d-%s%d" % (c + 1, letter, u + 1)
                unit_name = fold(shown(name))
                kept = 0
                for course in courses:
                    key = "\n".join(fold(shown(str(course[i]))) for i in (0, 1, 4))
                    if all(w in key + "\n" + unit_name for w in words):
                        rows.append(shown(course[1]) + " " + str(course[2]))
                        kept += 1
                names = [shown(t) for t in unit_teachers
                         if all(w in fold(shown(t)) + "\n" + unit_name for w in words)]
                teachers += [unit_id + " " + name for name in names]
                kept += len(names)
                if kept or all(w in unit_name for w in words):
                    units.append(unit_id)
                    # Teachers joined by 、 with none left over; a heading only over something.
                    listed = "、".join(names) if unit_teachers else "沒有教師"
                    lines.append(unit_id + " " + ("教師 " + re.sub(r"\s+", "", listed)
                                                  if listed else ""))
    return rows, teachers, units, lines


def type_words(driver, typed):
    from selenium.webdriver.common.by import By
    box = driver.find_element(By.ID, "words")
    driver.execute_script(
        "arguments[0].value = ''; arguments[0].dispatchEvent(new Event('input'));", box)
    box.send_keys(typed)


def check_filter(driver, failures):
    cases = [
        ["物理"], ["PHYS"], ["phys"], ["cs", "程式"], ["程式", "zzz"], ["許功"], ["王大明"],
        ["<script>"], ["資訊<工程>"], ["a<b"], ["量子", "力學"], ["\\"], ["x&y"], ["&amp;"],
        ["長課程14"], ["長表"], ["zzz"],
    ]
    for words in cases:
        type_words(driver, " ".join(words))
        seen = driver.execute_script(VISIBLE)
        rows, teachers, units, lines = expected_filter(words)
        what = "typing " + " ".join(words)
        failures.check(seen["rows"] == rows, what + ": rows %s, not %s" % (seen["rows"], rows))
        failures.check(seen["teachers"] == teachers, what + ": teachers %s" % seen["teachers"])
        failures.check(seen["units"] == units, what + ": units %s" % seen["units"])
        failures.check(seen["count"] == str(len(rows)), what + ": count %s" % seen["count"])
        # The count names what it counts: the courses, and the teachers.
        failures.check(seen["status"] == "符合的課程 %d 門、教師 %d 位" % (len(rows), len(teachers)),
                       what + ": the count says %s" % seen["status"])
        failures.check(seen["teacherLines"] == lines,
                       what + ": teachers read %s, not %s" % (seen["teacherLines"], lines))
        # A search that keeps nothing says so where the list would be, under no contents.
        failures.check(seen["nothing"] == ([] if units else ["沒有符合的課程"]),
                       what + ": %s where the list would be" % seen["nothing"])
        failures.check(seen["contentsHeading"] == bool(units),
                       what + ": the contents' heading over %d entries" % seen["contents"])
    type_words(driver, "")
    seen = driver.execute_script(VISIBLE)
    everything = expected_filter([])
    failures.check(seen["rows"] == everything[0] and seen["count"] is None,
                   "an empty box shows everything")


def check_nothing_runs(driver, failures):
    from selenium.common.exceptions import NoAlertPresentException
    try:
        driver.switch_to.alert.dismiss()
        failures.check(False, "an alert was raised")
    except NoAlertPresentException:
        pass
    found = driver.execute_script("""
      return {
        scripts: document.scripts.length,
        elements: document.querySelectorAll(
            'img, svg, iframe, object, embed, link, a[href]:not([href^="#"]), i').length,
        fetched: performance.getEntriesByType('resource').map(entry => entry.name),
      };""")
    failures.check(found["scripts"] == 1, "%d scripts" % found["scripts"])
    failures.check(found["elements"] == 0, "%d elements from names" % found["elements"])
    failures.check(found["fetched"] == [], "fetched %s" % found["fetched"])
    errors = [entry for entry in driver.get_log("browser") if entry["level"] != "INFO"]
    failures.check(errors == [], "console: %s" % errors)


# Each caption's width against its unit's, and its height in lines, every unit laid out.
CAPTIONS = """
const units = document.querySelectorAll('section.unit');
units.forEach(unit => { unit.style.contentVisibility = 'visible'; });
const boxes = Array.from(document.querySelectorAll('caption'), caption => {
  const box = caption.getBoundingClientRect();
  const unit = caption.closest('section.unit').getBoundingClientRect();
  return [caption.textContent, box.width / unit.width,
          box.height / parseFloat(getComputedStyle(caption).lineHeight)];
});
units.forEach(unit => { unit.style.contentVisibility = ''; });
return boxes;
"""


def check_narrow(driver, failures):
    for width in (320, 360, 414):
        driver.set_window_size(width, 800)
        page = driver.execute_script(
            "return [document.documentElement.scrollWidth, window.innerWidth];")
        failures.check(page[0] <= page[1], "at %d px the page is %d of %d" % (width, *page))
        for caption, across, lines in driver.execute_script(CAPTIONS):
            failures.check(across > 0.9 and lines < 2.5, "at %d px the caption %s is %.2f of "
                           "its unit's width, %.1f lines" % (width, caption, across, lines))
    driver.set_window_size(1200, 900)


def pdf_pages(driver, folder):
    from selenium.webdriver.common.print_page_options import PrintOptions
    path = os.path.join(folder, "page.pdf")
    with open(path, "wb") as out:
        out.write(base64.b64decode(driver.print_page(PrintOptions())))
    text = subprocess.run(["pdftotext", "-enc", "UTF-8", path, "-"], check=True,
                          stdout=subprocess.PIPE).stdout.decode("utf-8")
    return text.split("\f")


def check_headings_keep_their_tables(driver, pages, failures, what):
    """On every page where a unit's heading stands, its table starts."""
    for unit in driver.execute_script(READ_PAGE)["units"]:
        if not unit["rows"]:
            continue
        heading = re.compile(re.escape(unit["kind"]) + r"\s*" + re.escape(unit["name"]) + r"\s*\n")
        # The last page that names the unit so: the contents name it too, on the first pages.
        on = [i for i, page in enumerate(pages) if heading.search(page)]
        first = unit["rows"][0][1]
        failures.check(on and first in pages[on[-1]],
                       "%s: %s %s stands on page %s, its table starts on another" %
                       (what, unit["kind"], unit["name"], on[-1] + 1 if on else None))


def check_print(driver, folder, failures):
    pages = pdf_pages(driver, folder)
    check_headings_keep_their_tables(driver, pages, failures, "the fixture")
    failures.check(len(pages) > 3, "printed on %d pages" % len(pages))
    failures.check(not any("搜尋" in page for page in pages), "the search box is printed")
    for _, (name, _, courses) in units_of(COLLEGES):
        for course in courses:
            code = shown(course[1])
            on = [i for i, page in enumerate(pages) if re.search(re.escape(code) + "(?![0-9A-Za-z])", page)]
            failures.check(len(on) >= 1, "course %s is not printed" % code)
        if 0 < len(courses) < 10:
            on = {i for course in courses for i, page in enumerate(pages) if shown(course[1]) in page}
            failures.check(len(on) == 1, "the table of %s is cut across pages %s" % (name, on))
    # The contents are printed whole: every unit's entry before the first college's section.
    # (The first college's name stands first in its entry, then over its section.)
    printed = re.sub(r"\s+", "", "".join(pages))
    contents = printed[printed.find("目錄"):]
    first = re.sub(r"\s+", "", shown(COLLEGES[0][0]))
    contents = contents[:contents.find(first, contents.find(first) + len(first))]
    for kind, (name, _, _) in units_of(COLLEGES):
        failures.check(re.sub(r"\s+", "", kind + shown(name)) in contents,
                       "the printed contents lack %s" % name)
    long_pages = [page for page in pages if "LONG" in page]
    failures.check(len(long_pages) >= 2, "the long table fits one page")
    failures.check(all("課程名稱" in page for page in long_pages),
                   "the long table's heading is not on each of its pages")


CHECKERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "checkers",
                        "node_modules")
AXE = os.path.join(CHECKERS, "axe-core", "axe.min.js")
VNU = os.path.join(CHECKERS, "vnu-jar", "build", "dist", "vnu.jar")
AXE_RULES = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa"]


def checker_present(path, failures):
    """True when the checker at `path` is there; under CI its absence is a failure."""
    if os.path.isfile(path):
        return True
    print("skipped: no %s (.ci/run installs it)" % path)
    failures.check(not os.environ.get("CI"), "no %s under CI" % path)
    return False


def axe_violations(driver):
    """What axe-core finds on the page as it stands: "rule: target" for each node."""
    # Through the DevTools protocol, so that the page's own Content-Security-Policy, which lets
    # only its own script run, still holds.
    with open(AXE, encoding="utf-8") as source:
        driver.execute_cdp_cmd("Runtime.evaluate", {"expression": source.read()})
    result = driver.execute_cdp_cmd("Runtime.evaluate", {
        "expression": "axe.run(document, {runOnly: {type: 'tag', values: %s}})"
                      ".then(r => r.violations.map(v => v.nodes.map(n => v.id + ': ' + "
                      "n.target.join(' ')))).then(all => [].concat(...all))" % AXE_RULES,
        "awaitPromise": True, "returnByValue": True})
    return result["result"]["value"]


def check_checkers_find_nothing(driver, failures):
    if not checker_present(AXE, failures):
        return
    # Every unit laid out, so that axe sees every text with its colours.
    driver.execute_script("document.querySelectorAll('section.unit').forEach("
                          "u => { u.style.contentVisibility = 'visible'; });")
    for scheme, width in (("light", 1280), ("light", 360), ("dark", 1280), ("dark", 360)):
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-color-scheme", "value": scheme}]})
        driver.set_window_size(width, 900)
        for typed in ("", "物理", "zzz"):
            type_words(driver, typed)
            found = axe_violations(driver)
            failures.check(found == [], "axe-core at %d px in the %s colours after typing %r: "
                           "%s" % (width, scheme, typed, found))
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
    type_words(driver, "")
    driver.set_window_size(1200, 900)


def check_markup(pages, failures):
    """The Nu Html Checker finds no error in any of `pages`."""
    if not checker_present(VNU, failures):
        return
    found = subprocess.run(["java", "-jar", VNU, "--errors-only", "--format", "text"] + pages,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    failures.check(found.returncode == 0, "the Nu Html Checker: %s" % found.stdout.decode())


def sample_page(program, folder):
    """The sample list's page, in a folder of its own under `folder`."""
    sample = os.path.join(folder, "sample")
    os.mkdir(sample)
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples",
                             "vemo2.txt"), sample)
    return export(program, sample)


def check_sample_print(sample, folder, failures):
    driver = browser(folder)
    try:
        driver.get("file://" + sample)
        check_headings_keep_their_tables(driver, pdf_pages(driver, folder), failures, "the sample")
    finally:
        driver.quit()


def run_test(program):
    failures = Failures()
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "vemo2.txt"), "wb") as out:
            out.write(list_bytes(SCHOOL, COLLEGES))
        path = export(program, folder)
        driver = browser(folder)
        try:
            driver.set_window_size(1200, 900)
            driver.get("file://" + path)
            check_nothing_runs(driver, failures)
            check_text_and_order(driver, failures)
            check_filter(driver, failures)
            check_narrow(driver, failures)
            check_print(driver, folder, failures)
            check_checkers_find_nothing(driver, failures)
            check_nothing_runs(driver, failures)
        finally:
            driver.quit()
        sample = sample_page(program, folder)
        check_markup([path, sample], failures)
        check_sample_print(sample, folder, failures)
    print("%d failures" % failures.count)
    return 1 if failures.count else 0


def screenshot(program, list_path, png, width=900, height=1000):
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(list_path, os.path.join(folder, "vemo2.txt"))
        path = export(program, folder)
        driver = browser(folder)
        try:
            # The inner size asked for, whatever the window's frame takes.
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": 1,
                "mobile": width < 600})
            driver.get("file://" + path)
            driver.save_screenshot(png)
        finally:
            driver.quit()
    return 0


def timing(program, list_path, word):
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(list_path, os.path.join(folder, "vemo2.txt"))
        started = time.monotonic()
        path = export(program, folder)
        exported = time.monotonic() - started
        driver = browser(folder)
        try:
            started = time.monotonic()
            driver.get("file://" + path)  # returns once the page has loaded, script and all
            opened = time.monotonic() - started
            started = time.monotonic()
            driver.execute_script(
                "const box = document.getElementById('words'); box.value = arguments[0];"
                "box.dispatchEvent(new Event('input'));"
                "return document.getElementById('count').textContent;", word)
            driver.execute_script("return document.body.getBoundingClientRect().height;")
            filtered = time.monotonic() - started
        finally:
            driver.quit()
        print("page %d bytes; export %.3f s, open %.3f s, filter %.3f s" %
              (os.path.getsize(path), exported, opened, filtered))
    return 0


def main():
    try:
        import selenium  # noqa: F401
    except ImportError:
        print("skipped: no python3-selenium")
        return SKIPPED
    if not shutil.which("chromium") or not shutil.which("chromedriver") or not shutil.which(
            "pdftotext"):
        print("skipped: no chromium, chromedriver or pdftotext")
        return SKIPPED
    fonts = subprocess.run(["fc-list", ":lang=zh-tw"], stdout=subprocess.PIPE).stdout
    if not fonts.strip():
        print("skipped: no font with Traditional Chinese (fonts-wqy-zenhei)")
        return SKIPPED
    if len(sys.argv) in (5, 7) and sys.argv[2] == "--screenshot":
        return screenshot(sys.argv[1], sys.argv[3], sys.argv[4], *map(int, sys.argv[5:]))
    if len(sys.argv) == 5 and sys.argv[2] == "--time":
        return timing(sys.argv[1], sys.argv[3], sys.argv[4])
    return run_test(sys.argv[1])


if __name__ == "__main__":
    sys.exit(main())
