// What each bet spot does on a press, a hold and a release, per game.
#include "roulette/ui/roulettetable.h"

namespace tarvo {

namespace {

namespace tl = tablelayout;
using K = tl::SpotKind;
using Callbacks = RouletteCustomPressDetect::Callbacks;

// Game3: the acting callbacks test every closing reason; releases always run.
template <class Table>
auto guarded(const Table *table, std::function<void()> act)
{
    return [table, act = std::move(act)] {
        if (!table->bettingClosed())
            act();
    };
}

} // namespace

// Builds the press callbacks for one spot. The spot's values are copied into locals so that each
// lambda keeps its own copy. `bets`, `prevBlink` and `this` are captured by reference, so the
// callbacks must not run after the table and its `deps_` are gone.
template <class G>
RouletteCustomPressDetect::Callbacks RouletteTable<G>::callbacksFor(const Spot &spot)
{
    auto &bets = deps_.bets;
    auto &prevBlink = deps_.prevBlink;
    const K kind = spot.place.kind;
    // The spot's numbers are copied into a QList, and every lambda that needs them captures this
    // list by value.
    const QList<int> numbers(spot.place.numbers.begin(), spot.place.numbers.end());
    const int key = spot.key;
    const int groupId = spot.place.groupId;
    // Only row splits, column splits and zero-line spots flagged `isSplit` take the two-number
    // handlers. Streets and the other zero-line spots go to the trio handlers.
    const bool split = kind == K::RowSplit || kind == K::ColumnSplit || (kind == K::ZeroLine && spot.place.isSplit);
    // QList::value returns 0 past the end. For a straight on 17, `a` is 17 and `b` is 0; only the
    // split handlers read `b`.
    const int a = numbers.value(0);
    const int b = numbers.value(1);
    // A member that a case below does not assign stays an empty std::function. For example, a
    // Game3 column sets no onTapAccepted and no onLongPressStart.
    Callbacks c;

    if constexpr (std::same_as<G, Game3>) {
        // Captured by value into every Game3 tap-down and run before the press steps. It opens a
        // new interaction and drops the previous-bet blink first.
        auto begin = [&bets, &prevBlink] {
            bets.startNewInteraction();
            prevBlink.resetPrevBlink();
        };
        // Evaluated on every press, not once. A spot refuses the press when betting is closed or
        // when the currently selected amount cannot be placed on `key`.
        c.canPress = [this, &bets, key] { return !bettingClosed() && bets.canPlaceBet(key, bets.state().selectedAmount); };
        switch (kind) {
        case K::Straight:
        case K::Zero:
            c.onTapDown = guarded(this, [begin, &bets, a] { begin(); bets.pressNumberDown(a); });
            c.onTapAccepted = guarded(this, [&bets, &prevBlink, a] {
                prevBlink.resetPrevBlink();
                bets.placeOneTapBet({a});
            });
            // A hold starts incrementing on the number first, then resets the blink and clears the
            // previous bets. Only this path clears them in Game3's straight case.
            c.onLongPressStart = guarded(this, [&bets, &prevBlink, a] {
                bets.onNumberLongPressStart({a});
                prevBlink.resetPrevBlink();
                bets.clearPreviousBets();
            });
            // Not guarded, so a hold that began before betting closed still stops incrementing
            // when it ends.
            c.onLongPressEnd = [&bets] { bets.stopIncrementing(); };
            // Also not guarded, so the pressed look is always released.
            c.onTapUp = [&bets, a] { bets.pressNumberUp(a); };
            break;
        case K::Column:
            // A column starts its group handling on the press itself and has no tap or hold
            // callbacks. The release stops group incrementing.
            c.onTapDown = guarded(this, [begin, &bets, numbers, groupId] {
                begin();
                bets.pressNumbersDown(numbers);
                bets.handleGroupTapDown(groupId);
            });
            c.onTapUp = [&bets, numbers] {
                bets.pressNumbersUp(numbers);
                bets.stopGroupIncrementing();
            };
            break;
        case K::Dozen:
        case K::EvenMoney:
            c.onTapDown = guarded(this, [begin, &bets, numbers] { begin(); bets.pressNumbersDown(numbers); });
            // A tap places the group bet once. A hold instead runs handleGroupTapDown, and its end
            // is handleGroupTapUp.
            c.onTapAccepted = guarded(this, [&bets, &prevBlink, groupId] {
                prevBlink.resetPrevBlink();
                bets.groupBet(groupId);
            });
            c.onLongPressStart = guarded(this, [&bets, &prevBlink, groupId] {
                bets.handleGroupTapDown(groupId);
                prevBlink.resetPrevBlink();
                bets.clearPreviousBets();
            });
            c.onLongPressEnd = [&bets] { bets.handleGroupTapUp(); };
            c.onTapUp = [&bets, numbers] { bets.pressNumbersUp(numbers); };
            break;
        case K::Quad:
            c.onTapDown = guarded(this, [begin, &bets, numbers] {
                begin();
                bets.pressNumbersDown(numbers);
                bets.handleQuadTapDown(numbers);
            });
            // A hold's end and a plain release both let go of the numbers. The hold's end stops
            // incrementing, while the release calls handleQuadTapUp.
            c.onLongPressEnd = [&bets, numbers] {
                bets.pressNumbersUp(numbers);
                bets.stopQuadIncrementing();
            };
            c.onTapUp = [&bets, numbers] {
                bets.pressNumbersUp(numbers);
                bets.handleQuadTapUp();
            };
            break;
        default: // splits, streets and the zero line
            // `split` picks the handler. A column split of 1 and 4 calls handleSplitTapDown(1, 4);
            // a street passes its whole list to handleTrioTapDown.
            c.onTapDown = guarded(this, [begin, &bets, numbers, split, a, b] {
                begin();
                bets.pressNumbersDown(numbers);
                if (split)
                    bets.handleSplitTapDown(a, b);
                else
                    bets.handleTrioTapDown(numbers);
            });
            // Streets get no onLongPressEnd; their release goes through onTapUp alone.
            if (kind != K::Street) {
                c.onLongPressEnd = [&bets, numbers, split] {
                    bets.pressNumbersUp(numbers);
                    if (split)
                        bets.stopSplitIncrementing();
                    else
                        bets.stopTrioIncrementing();
                };
            }
            c.onTapUp = [&bets, numbers, split] {
                bets.pressNumbersUp(numbers);
                if (split)
                    bets.handleSplitTapUp();
                else
                    bets.handleTrioTapUp();
            };
            break;
        }
    } else {
        // Game4: the acting callbacks test only the round flags; the detector tests the countdown.
        // A press starts with stopAllBlink and ends its steps with resetPrevBlink and clearPreviousBets.
        const bool keepsBlink = kind == K::RowSplit && (spot.place.index == 0 || spot.place.index == 2);
        // Wraps the tap-down steps. They run behind guarded, so they are skipped once
        // bettingClosed() is true.
        auto act = [this, &bets, &prevBlink, keepsBlink](std::function<void()> steps) {
            return guarded(this, [&bets, &prevBlink, keepsBlink, steps = std::move(steps)] {
                if (!keepsBlink)
                    bets.stopAllBlink();
                steps();
                prevBlink.resetPrevBlink();
                bets.clearPreviousBets();
            });
        };
        // Like `act` but without stopAllBlink. It is used for a tap accepted and for a hold's
        // start.
        auto after = [this, &bets, &prevBlink](std::function<void()> steps) {
            return guarded(this, [&bets, &prevBlink, steps = std::move(steps)] {
                steps();
                prevBlink.resetPrevBlink();
                bets.clearPreviousBets();
            });
        };
        switch (kind) {
        case K::Straight:
        case K::Zero:
            // Unlike Game3, the Game4 tap-down itself ends by clearing the previous bets.
            c.onTapDown = act([&bets, a] { bets.pressNumberDown(a); });
            c.onTapAccepted = after([&bets, a] { bets.placeOneTapBet({a}); });
            c.onLongPressStart = after([&bets, a] { bets.onNumberLongPressStart({a}); });
            c.onLongPressEnd = [&bets] { bets.stopIncrementing(); };
            // Releasing zero also stops incrementing, so a hold on zero ends even where no
            // long-press end arrives.
            if (kind == K::Zero) {
                c.onTapUp = [&bets, a] {
                    bets.pressNumberUp(a);
                    bets.stopIncrementing();
                };
            } else {
                c.onTapUp = [&bets, a] { bets.pressNumberUp(a); };
            }
            break;
        case K::Column:
        // In Game4 zero-line spots share the column's group handling and never reach the split or
        // trio branch. Only the zero line adds a long-press end.
        case K::ZeroLine:
            c.onTapDown = act([&bets, numbers, groupId] {
                bets.pressNumbersDown(numbers);
                bets.handleGroupTapDown(groupId);
            });
            if (kind == K::ZeroLine) {
                c.onLongPressEnd = [&bets, numbers] {
                    bets.pressNumbersUp(numbers);
                    bets.stopGroupIncrementing();
                };
            }
            c.onTapUp = [&bets, numbers] {
                bets.pressNumbersUp(numbers);
                bets.stopGroupIncrementing();
            };
            break;
        case K::Dozen:
        case K::EvenMoney:
            c.onTapDown = act([&bets, numbers, groupId] {
                bets.pressNumbersDown(numbers);
                bets.handleGroupTapDown(groupId);
            });
            // The press-down has already called handleGroupTapDown. The hold's start calls it once
            // more, then resets the blink and clears the previous bets.
            c.onLongPressStart = after([&bets, groupId] { bets.handleGroupTapDown(groupId); });
            c.onLongPressEnd = [&bets] { bets.handleGroupTapUp(); };
            c.onTapUp = [&bets, numbers] {
                bets.pressNumbersUp(numbers);
                bets.stopGroupIncrementing();
            };
            break;
        case K::Quad:
            c.onTapDown = act([&bets, numbers] {
                bets.pressNumbersDown(numbers);
                bets.handleQuadTapDown(numbers);
            });
            c.onLongPressEnd = [&bets, numbers] {
                bets.pressNumbersUp(numbers);
                bets.stopQuadIncrementing();
            };
            c.onTapUp = [&bets, numbers] {
                bets.pressNumbersUp(numbers);
                bets.handleQuadTapUp();
            };
            break;
        default: // splits and streets
            c.onTapDown = act([&bets, numbers, split, a, b] {
                bets.pressNumbersDown(numbers);
                if (split)
                    bets.handleSplitTapDown(a, b);
                else
                    bets.handleTrioTapDown(numbers);
            });
            if (kind != K::Street) {
                // In this branch every non-street spot ends a hold with stopSplitIncrementing,
                // whatever `split` holds.
                c.onLongPressEnd = [&bets, numbers] {
                    bets.pressNumbersUp(numbers);
                    bets.stopSplitIncrementing();
                };
            }
            c.onTapUp = [&bets, numbers, split] {
                bets.pressNumbersUp(numbers);
                if (split)
                    bets.handleSplitTapUp();
                else
                    bets.handleTrioTapUp();
            };
            break;
        }
    }
    return c;
}

// Only the two roulette games are instantiated here, so no other game links against this
// definition.
template RouletteCustomPressDetect::Callbacks RouletteTable<Game3>::callbacksFor(const Spot &);
template RouletteCustomPressDetect::Callbacks RouletteTable<Game4>::callbacksFor(const Spot &);

} // namespace tarvo
