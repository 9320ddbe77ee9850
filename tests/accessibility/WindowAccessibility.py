#!/usr/bin/python3
"""The browser as assistive technology sees it: the tab strip is a page-tab list with one
page tab per tab (named by its caption, selected while active, activated by its action),
and the analysis and favourites panes are named by their captions.

Run on a display of its own inside a private D-Bus session:
  xvfb-exec dbus-run-session -- WindowAccessibility.py path/to/quorvel
"""
import os
import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# The action's name is read by the one call there is for it, marked deprecated.
warnings.filterwarnings("ignore", category=DeprecationWarning)


def wait_for(what, seconds=30):
    end = time.monotonic() + seconds
    while True:
        found = what()
        if found or time.monotonic() > end:
            return found
        time.sleep(0.2)


def find_app(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def find_all(root, test, limit=20000):
    found, todo = [], [root]
    while todo and limit > 0:
        node = todo.pop()
        limit -= 1
        if node is None:
            continue
        if test(node):
            found.append(node)
        todo.extend(node.get_child_at_index(i) for i in range(node.get_child_count()))
    return found


def tabs_of(tab_list):
    return [tab_list.get_child_at_index(i) for i in range(tab_list.get_child_count())]


def selected(tab):
    return tab.get_state_set().contains(Atspi.StateType.SELECTED)


failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED:", message)


def main():
    browser = subprocess.Popen([sys.argv[1]], env=dict(os.environ, NO_AT_BRIDGE="0"))
    try:
        app = wait_for(lambda: find_app(browser.pid))
        if app is None:
            print("FAILED: the browser never appeared in the accessibility tree")
            return 1
        lists = wait_for(lambda: find_all(app, lambda n: n.get_role() == Atspi.Role.PAGE_TAB_LIST))
        check(len(lists) == 1, "one page-tab list, found %d" % len(lists))
        if not lists:
            return 1
        tab_list = lists[0]
        home = "Quorvel へようこそ"
        first = wait_for(lambda: [t for t in tabs_of(tab_list) if t.get_name() == home])
        check(len(first) == 1 and len(tabs_of(tab_list)) == 1,
              "one tab at start-up, named by its caption %r: %r"
              % (home, [t.get_name() for t in tabs_of(tab_list)]))
        if first:
            tab = first[0]
            check(tab.get_role() == Atspi.Role.PAGE_TAB, "the tab's role is page tab")
            check(selected(tab), "the only tab is selected")

        # A second tab, made as the user would: Ctrl+A on the window.
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Quorvel$",
                        "windowfocus", "--sync", "key", "ctrl+a"], check=True)
        two = wait_for(lambda: len(tabs_of(tab_list)) == 2 and selected(tabs_of(tab_list)[1]))
        check(two, "Ctrl+A adds a second page tab, and it is the selected one")
        if two:
            tabs = tabs_of(tab_list)
            check(not selected(tabs[0]), "the first tab is no longer selected")
            check(Atspi.Action.get_n_actions(tabs[0]) == 1, "a page tab has one action")
            check(Atspi.Action.get_action_name(tabs[0], 0) == "click", "the action is click")
            Atspi.Action.do_action(tabs[0], 0)
            check(wait_for(lambda: selected(tabs_of(tab_list)[0])
                           and not selected(tabs_of(tab_list)[1]), 10),
                  "the action makes its tab the active one")

        for caption, role in (("タグ構造", Atspi.Role.TREE_TABLE), ("分析", Atspi.Role.TEXT),
                              ("お気に入り", Atspi.Role.TREE_TABLE)):
            named = find_all(app, lambda n: n.get_role() == role and n.get_name() == caption)
            check(len(named) == 1, "the %s pane is named %s" % (role.value_nick, caption))
            for pane in named:
                labels = [r.get_target(0) for r in pane.get_relation_set()
                          if r.get_relation_type() == Atspi.RelationType.LABELLED_BY]
                check(any(l.get_role() == Atspi.Role.LABEL and l.get_name() == caption
                          for l in labels), "%s is labelled by its caption panel" % caption)
        return 1 if failures else 0
    finally:
        browser.terminate()
        try:
            browser.wait(10)
        except subprocess.TimeoutExpired:
            browser.kill()


if __name__ == "__main__":
    sys.exit(main())
