"""Many starts at once under Wine: of 20 copies started together one opens
the login window and 19 show the second-copy box, every one of them ends with
exit code 0, and the configuration service sees one set of requests; also
while the first copy waits on a service that does not answer."""

from config_service import Reply
from launcher import CAPTION, CONTROL_IDS
from wine_session import wait_until

COPIES = 20
REFUSAL = "Program Zaten Çalışıyor. Tekrar Açmanıza İzin Verilmiyor."
NO_SERVICE = "İnternet Bağlantı Hatası.1"


def windows(run):
    """(login windows, second-copy boxes, other boxes) of every copy."""
    seen = run.inspect()
    logins = [w for w in seen if w["caption"] == CAPTION and w["class"] != "#32770"]
    refusals = [w for w in seen if w["class"] == "#32770" and w["caption"] == "Dikkat..!!"]
    others = [w for w in seen if w["class"] == "#32770" and w["caption"] != "Dikkat..!!"]
    return logins, refusals, others


def resources(service):
    return sorted(r.resource for r in service.requests)


def start_copies(launcher, count):
    return [launcher.new().start(clean=False) for _ in range(count)]


def refuse_all_but_one(runs, expected_refusals):
    """Waits for the boxes, checks them, closes them; returns the copy still running."""
    probe = runs[0]
    logins, refusals, others = wait_until(
        lambda: (lambda w: w if w[0] and len(w[1]) >= expected_refusals else None)(windows(probe)), 120,
        interval=0.5, what=f"the login window and {expected_refusals} second-copy boxes")
    assert len(logins) == 1, logins
    assert len(refusals) == expected_refusals
    assert all(b["box_text"] == REFUSAL for b in refusals)
    # The boxes lie on one another and the login window may lie over them
    # all, so the read-back can tell the icon's kind only where it shows:
    # "covered" still means the box's icon control holds an icon, and the
    # kind of the second-copy box's icon is read where it stands alone
    # (test_entry.py).
    icons = [b["icon"] for b in refusals]
    assert set(icons) <= {"warning", "covered"}, icons
    assert len({b["pid"] for b in refusals} | {logins[0]["pid"]}) == expected_refusals + 1, "one box a copy"
    for box in refusals:
        probe.session.press(next(c for c in box["controls"] if c["class"].lower() == "button")["hwnd"])
    wait_until(lambda: sum(not r.is_running() for r in runs) == expected_refusals, 60, interval=0.5,
               what="the refused copies to end")
    assert [r.proc.returncode for r in runs if not r.is_running()] == [0] * expected_refusals
    (first,) = [r for r in runs if r.is_running()]
    return first


def test_twenty_copies_at_once_open_one_window(session, service, launcher):
    runs = start_copies(launcher, COPIES)
    first = refuse_all_but_one(runs, COPIES - 1)
    first.wait_for_window(CAPTION)
    wait_until(lambda: first.main_window() and not first.boxes(), 30, what="the window to be ready")
    assert resources(service) == ["connection", "version", "webbase"]
    # Once 19 boxes have come and gone the desk's focus may rest anywhere, as
    # on a real desk: the user comes back to the window before pressing Esc.
    first.click(first.control(CONTROL_IDS["EDIT_KULADI"]))
    first.wait_for_focus(CONTROL_IDS["EDIT_KULADI"])
    first.key("Escape")
    assert first.wait_exit(20) == 0


def test_twenty_copies_while_the_first_waits_on_a_silent_service(session, service, launcher):
    for resource in ("version", "connection", "webbase"):
        service.replies[resource] = Reply(hang=True)
    first = launcher.start()
    wait_until(lambda: resources(service) == ["version"], 30, what="the first copy's version request")
    others = start_copies(launcher, COPIES - 1)
    # The first copy is held in its request all the while the others start.
    assert refuse_all_but_one([first] + others, COPIES - 1) is first
    box = first.wait_for_box("Dikkat...!!!", timeout=60)
    assert box["box_text"] == NO_SERVICE
    assert [b["box_text"] for b in first.boxes()] == [NO_SERVICE]
    first.press_ok(box)
    assert first.wait_exit(20) == 0
    assert resources(service) == ["connection", "version"]
