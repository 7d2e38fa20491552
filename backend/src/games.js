import { randomInt } from 'node:crypto';
import { UNITS_PER_RUPEE } from './money.js';

// Wheel: 9 x stake x multiplier. Multiplier odds per 1000 draws; the return to player is
// 0.9 x E[x] = 0.9 x 1.088 = 97.92 %.
export const WHEEL_PAY = 9;
export const X_WEIGHTS = [
  { x: 1, weight: 940 },
  { x: 2, weight: 40 },
  { x: 3, weight: 12 },
  { x: 4, weight: 8 },
];
const X_TOTAL = X_WEIGHTS.reduce((s, w) => s + w.weight, 0);

// Roulette: 36 x the amount that falls on the winning number (97.30 % single zero, 94.74 % double zero).
export const ROULETTE_PAY = 36;

const PER_NUMBER_LIMIT = 5000 * UNITS_PER_RUPEE;

const range = (n) => Array.from({ length: n }, (_, i) => String(i));

export const GAMES = new Map([
  [1, { id: 1, name: 'Game1', kind: 'wheel', event: 'winningNumber_SD1', numbers: range(10), perNumberLimit: PER_NUMBER_LIMIT, wholeRupees: true }],
  [2, { id: 2, name: 'Game2', kind: 'wheel', event: 'winningNumber_SD2', numbers: range(10), perNumberLimit: PER_NUMBER_LIMIT, wholeRupees: true }],
  [4, { id: 4, name: 'Game3', kind: 'roulette', event: 'winningNumber_Single0', numbers: range(37), perNumberLimit: PER_NUMBER_LIMIT, wholeRupees: false }],
  [6, { id: 6, name: 'Game4', kind: 'roulette', event: 'winningNumber_Double0', numbers: [...range(37), '00'], perNumberLimit: null, wholeRupees: false }],
]);

export function gameById(value) {
  const id = typeof value === 'string' && /^\d+$/.test(value) ? Number(value) : value;
  return Number.isInteger(id) ? GAMES.get(id) ?? null : null;
}

export function drawResult(game) {
  const winner = game.numbers[randomInt(game.numbers.length)];
  if (game.kind !== 'wheel') return { winner, xValue: 1 };
  let r = randomInt(X_TOTAL);
  for (const { x, weight } of X_WEIGHTS) {
    if (r < weight) return { winner, xValue: x };
    r -= weight;
  }
  throw new Error('unreachable');
}

export function isValidResult(game, winner, xValue) {
  if (!game.numbers.includes(winner)) return false;
  if (game.kind === 'wheel') return X_WEIGHTS.some((w) => w.x === xValue);
  return xValue === 1;
}

// bets: number text -> units. Returns the win in units.
export function settle(game, bets, winner, xValue) {
  const onWinner = bets[winner] ?? 0;
  return game.kind === 'wheel' ? onWinner * WHEEL_PAY * xValue : onWinner * ROULETTE_PAY;
}

// Every outcome of one draw with its probability as a fraction (num / den).
export function outcomes(game) {
  const n = game.numbers.length;
  const xs = game.kind === 'wheel' ? X_WEIGHTS : [{ x: 1, weight: 1 }];
  const xTotal = xs.reduce((s, w) => s + w.weight, 0);
  return game.numbers.flatMap((winner) =>
    xs.map(({ x, weight }) => ({ winner, xValue: x, num: weight, den: n * xTotal })),
  );
}
