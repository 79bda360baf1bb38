"""The game as a screen reader sees it, through AT-SPI: every card slot and box by its name,
the button's action deals and bets, a card's action marks it, and every change is announced;
each bet box describes its hand, a key marks a card and points the reader at it, and each
step of the round is told in the focused bet box as Orca speaks it.
Prints the tree of the table once a card is marked. Run by atspi.sh.
Usage: atspi.py READY_FILE   (written once the client listens, before the game starts)"""

import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

RANK = r"(?:[2-9]|10|jack|queen|king|ace)"
BOXES = (
    [f"{kind}, hand {h}" for h in range(1, 6) for kind in ("Bet", "Result", "Payout")]
    + ["Total bet", "Total payout", "Balance"]
)
heard = []
focused_paths = []  # (index in heard, name, object path) of each focus gained


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def on_event(event):
    try:
        source = event.source.name
    except Exception:  # an object the game has replaced
        source = None
    heard.append((event.type, source, event.detail1, str(event.any_data)))
    if event.type == "object:state-changed:focused" and event.detail1 == 1:
        focused_paths.append((len(heard) - 1, source, event.source.path))


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, check, seconds=20):
    deadline = time.monotonic() + seconds
    while True:
        pump()
        result = check()
        if result:
            return result
        if time.monotonic() > deadline:
            fail(what)
        time.sleep(0.05)


def descendants(node):
    for child in node:
        if child is not None:
            yield child
            yield from descendants(child)


def game():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "vantrel":
            return app
    return None


def text(node):
    return node.queryText().getText(0, -1)


def checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def act(node, name):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if name not in names:
        fail(f"{node.name!r} offers {names}, not {name}")
    action.doAction(names.index(name))


def heard_since(start, kind):
    return [(source, detail, data) for kind_, source, detail, data in heard[start:] if kind_ == kind]


# Qt sends the slot itself with a change of name, so the name is read as the event comes.
def names_heard(start):
    return {source for source, _, _ in heard_since(start, "object:property-change:accessible-name")}


# What a bet box describes: its hand's cards as their slots name them, the marked ones so called.
def described(hand):
    cards = [s.name.split(": ", 1)[1] + (" marked" if checked(s) else "") for s in hand]
    return f"all five {cards[0]}" if cards.count(cards[0]) == 5 else ", ".join(cards)


# What the focused bet box was told since start. From Qt 6.8 an announcement; before, text
# arriving in the box while the reader holds the box itself: Orca 43 drops the text of a box
# it does not hold, and the box's parent, once held, goes to the first box beside to change.
def told(start, box):
    if announcing:
        said = [data for kind, source, _, data in heard[start:]
                if kind == "object:announcement" and source == box]
        return said[-1] if said else None
    inserted = [i for i in range(start, len(heard))
                if heard[i][0] == "object:text-changed:insert" and heard[i][1] == box]
    if not inserted:
        return None
    held = [source for kind, source, detail, _ in heard[:inserted[-1]]
            if kind == "object:state-changed:focused" and detail == 1]
    return heard[inserted[-1]][3] if held and held[-1] == box else None


pyatspi.Registry.registerEventListener(
    on_event,
    "object:property-change:accessible-name",
    "object:state-changed:checked",
    "object:state-changed:focused",
    "object:text-changed:insert",
    "object:announcement",
)
pump()
open(sys.argv[1], "w").close()

app = wait_for("no application named vantrel on the accessibility bus", game)
# Qt tells its version as the toolkit's; from 6.8 it makes announcements and sends new names
# with their text.
announcing = tuple(int(p) for p in app.get_toolkit_version().split(".")[:2]) >= (6, 8)
frame = wait_for("no frame named Vantrel", lambda: next(
    (n for n in app if n is not None and n.getRoleName() == "frame" and n.name == "Vantrel"), None))
nodes = list(descendants(frame))
slots = [n for n in nodes if n.getRoleName() == "check box"]
boxes = {n.name: n for n in nodes if n.getRoleName() == "text"}
# By the role itself: AT-SPI 2.56 names this role "button", 2.46 "push button".
buttons = [n for n in nodes if n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
if len(slots) != 25:
    fail(f"{len(slots)} check boxes, want 25 card slots")
want = [f"Hand {h}, card {c}: empty" for h in range(1, 6) for c in range(1, 6)]
if [s.name for s in slots] != want:
    fail(f"slot names before the first deal: {[s.name for s in slots]}")
if sorted(boxes) != sorted(BOXES):
    fail(f"text boxes named {sorted(boxes)}")
if len(buttons) != 1 or buttons[0].name != "Deal":
    fail(f"buttons {[b.name for b in buttons]}, want one named Deal")
button = buttons[0]
if text(boxes["Balance"]) != "100":
    fail(f"Balance reads {text(boxes['Balance'])!r}")
print("before the deal: 25 slots 'Hand h, card c: empty', 17 named boxes, button 'Deal'")

# The window takes the keyboard, so that Deal's focus lands in hand 1's bet box.
subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Vantrel$",
                "windowfocus", "--sync"], check=True, stdout=subprocess.DEVNULL)
start = len(heard)
act(button, "Press")
wait_for("the slots do not all read face down after Deal",
         lambda: all(s.name.endswith(": face down") for s in slots) and button.name == "Bet")
want = {f"Hand {h}, card {c}: face down" for h in range(1, 6) for c in range(1, 6)}
wait_for("no name change heard for every slot at Deal", lambda: names_heard(start) >= want)
print("Deal through the button's action: 25 slots face down, each change heard")

for h in range(1, 6):
    boxes[f"Bet, hand {h}"].queryEditableText().setTextContents("1")
start = len(heard)
act(button, "Press")
face = re.compile(rf"Hand [1-5], card [1-5]: {RANK} of suit [0-3]$")
wait_for("the slots are not all named by their cards after Bet",
         lambda: all(face.match(s.name) for s in slots) and button.name == "Hit")
wait_for("the balance and the total bet are not 95 and 5",
         lambda: text(boxes["Balance"]) == "95" and text(boxes["Total bet"]) == "5")
wait_for("no name change heard for every slot at Bet",
         lambda: names_heard(start) >= {s.name for s in slots})
wait_for("the new balance and total bet not heard",
         lambda: {("Balance", "95"), ("Total bet", "5")}
         <= {(s, d) for s, _, d in heard_since(start, "object:text-changed:insert")})
print("Bet through the button's action: every slot named by its card, the totals heard")
hands = [slots[5 * h:5 * h + 5] for h in range(5)]
wait_for("the bet boxes do not describe their hands after Bet",
         lambda: all(boxes[f"Bet, hand {h + 1}"].description == described(hands[h]) for h in range(5)))
want = described(hands[0]) + ". Hit"
wait_for(f"the focused bet box was not told {want!r}", lambda: told(start, "Bet, hand 1") == want)
print(f"the focused bet box told {want!r}; each bet box describes its hand")

card = slots[7]  # hand 2, card 3
name = card.name
start = len(heard)
act(card, "Toggle")
wait_for("the card is not checked after its action", lambda: checked(card))
wait_for("its mark not heard",
         lambda: (name, 1) in {(s, d) for s, d, _ in heard_since(start, "object:state-changed:checked")})
if card.name != name or any(checked(s) for s in slots if s is not card):
    fail("the action changed another slot, or the card's name")
print(f"the card's action marks it: {name!r} checked, the change heard")

print("The tree of the table, hand 2's card 3 marked (the 100 selection bars, unnamed"
      " fillers, left out):")
for node in [frame] + nodes:
    role = node.getRoleName()
    if role == "filler" and not node.name:
        continue
    if role in ("menu bar", "menu", "menu item", "popup menu"):
        continue
    line = f"  [{role}] {node.name!r}"
    if role == "text":
        line += f" text {text(node)!r}"
    if role == "check box":
        line += " checked" if checked(node) else ""
    print(line)

# Keys reach the focused bet box, hand 1's: 3 marks its third card, and the reader is
# pointed at the card, which keeps no focus.
key_card = hands[0][2]
start = len(heard)
subprocess.run(["xdotool", "key", "3"], check=True)
wait_for("key 3 in hand 1's bet box does not mark its third card", lambda: checked(key_card))
wait_for("the reader is not pointed at the card the key marked",
         lambda: (key_card.name, 1) in {(s, d) for s, d, _ in
                                         heard_since(start, "object:state-changed:focused")})
if key_card.getState().contains(pyatspi.STATE_FOCUSED):
    fail("the card marked by key took the focus")
wait_for("hand 1's bet box does not describe the mark",
         lambda: boxes["Bet, hand 1"].description == described(hands[0])
         and f"{key_card.name.split(': ', 1)[1]} marked" in described(hands[0]))
print(f"key 3 in hand 1's bet box marks {key_card.name!r}; the reader is pointed at it")

start = len(heard)
act(button, "Press")
wait_for("Hit through the button's action does not come back to Deal", lambda: button.name == "Deal")
wait_for("the mark is not cleared and heard at Hit",
         lambda: not checked(card)
         and (card.name, 0) in {(s, d) for s, d, _ in heard_since(start, "object:state-changed:checked")})
if not all(text(boxes[f"Result, hand {h}"]) for h in range(1, 6)):
    fail("a result box is empty after Hit")
# The reader lets go of the card the key pointed it at before Hit clears its mark: held, it
# spoke the mark going ("not checked") before the result.
wait_for("the mark of the card the key marked is not cleared and heard at Hit",
         lambda: (key_card.name, 0) in {(s, d) for s, d, _ in heard_since(start, "object:state-changed:checked")})
events = [(k, s, d) for k, s, d, _ in heard[start:]]
cleared = events.index(("object:state-changed:checked", key_card.name, 0))
if not any(k == "object:state-changed:focused" and d == 1 and s != key_card.name
           for k, s, d in events[:cleared]):
    fail("the reader still held the card the key marked as Hit cleared its mark")
print("Hit through the button's action: the mark cleared and heard, every hand valued")
wait_for("the bet boxes do not describe their hands after Hit",
         lambda: all(boxes[f"Bet, hand {h + 1}"].description
                     == f"{described(hands[h])}. {text(boxes[f'Result, hand {h + 1}'])}"
                     + (f", {text(boxes[f'Payout, hand {h + 1}'])}"
                        if text(boxes[f"Payout, hand {h + 1}"]) else "")
                     for h in range(5)))
want = f"{boxes['Bet, hand 1'].description}. Balance {text(boxes['Balance'])}. Deal"
wait_for(f"the focused bet box was not told {want!r}", lambda: told(start, "Bet, hand 1") == want)
print(f"the focused bet box told {want!r}")

# A step that moves the focus, or leaves it on the button, brings the focus to the reader
# afresh: Deal pressed on the button reads hand 1's bet box, Bet pressed there the button.
def focus_heard(start, name):
    return (name, 1) in {(s, d) for s, d, _ in heard_since(start, "object:state-changed:focused")}


start = len(heard)
subprocess.run(["xdotool", "key", "Tab", "Tab", "Tab", "Tab", "Tab"], check=True)
wait_for("Tab does not reach the button", lambda: focus_heard(start, "Deal"))
start = len(heard)
old_path = boxes["Bet, hand 1"].path
subprocess.run(["xdotool", "key", "space"], check=True)
wait_for("hand 1's bet box is not read afresh after Deal on the button",
         lambda: any(i >= start and name == "Bet, hand 1" and path != old_path
                     for i, name, path in focused_paths))
print("space on the button deals; hand 1's bet box, which takes the focus, is read afresh")
# Read afresh, the box is an object of its own.
boxes = {n.name: n for n in descendants(frame) if n.getRoleName() == "text"}
for h in range(1, 6):
    boxes[f"Bet, hand {h}"].queryEditableText().setTextContents("1")
start = len(heard)
subprocess.run(["xdotool", "key", "Tab", "Tab", "Tab", "Tab", "Tab"], check=True)
wait_for("Tab does not reach the button", lambda: focus_heard(start, "Bet"))
start = len(heard)
subprocess.run(["xdotool", "key", "space"], check=True)
if announcing:
    wait_for("the button's new name is not heard after Bet on it",
             lambda: any(k == "object:property-change:accessible-name" and d == "Hit"
                         for k, _, _, d in heard[start:]))
    print("space on the button bets; the button, which keeps the focus, sends its new name")
else:
    wait_for("the button is not read afresh as 'Hit' after Bet on it",
             lambda: focus_heard(start, "Hit"))
    print("space on the button bets; the button, which keeps the focus, is read afresh as 'Hit'")
