// Money is kept as integers of 1e-7 rupee so that roulette shares add up exactly.
export const UNITS_PER_RUPEE = 10_000_000;
const MAX_DECIMALS = 7;
// Keeps every balance and sum well inside the exact integer range of a double.
export const MAX_AMOUNT_UNITS = 100_000_000 * UNITS_PER_RUPEE;

const DECIMAL = /^(\d{1,12})(?:\.(\d+))?$/;

// Parses a positive or zero amount given as a JSON number or numeric text.
// Returns integer units, or null when the value is not a plain decimal with at most 7 places.
export function parseAmount(value) {
  let text;
  if (typeof value === 'number') {
    if (!Number.isFinite(value) || value < 0) return null;
    text = numberToPlain(value);
  } else if (typeof value === 'string') {
    text = value.trim();
  } else {
    return null;
  }
  const m = DECIMAL.exec(text);
  if (!m) return null;
  let frac = m[2] ?? '';
  frac = frac.replace(/0+$/, '');
  if (frac.length > MAX_DECIMALS) return null;
  const units = Number(m[1]) * UNITS_PER_RUPEE + Number(frac.padEnd(MAX_DECIMALS, '0') || 0);
  if (!Number.isSafeInteger(units) || units > MAX_AMOUNT_UNITS) return null;
  return units;
}

function numberToPlain(n) {
  const s = String(n);
  if (!/e/i.test(s)) return s;
  // Tiny or huge numbers come out in exponent form; write them out plainly.
  return n.toFixed(20).replace(/\.?0+$/, '');
}

// Exact decimal text of a unit count, without trailing zeros ("1500", "3.3333333", "-10.5").
export function formatUnits(units) {
  const sign = units < 0 ? '-' : '';
  const abs = Math.abs(units);
  const whole = Math.floor(abs / UNITS_PER_RUPEE);
  const frac = String(abs % UNITS_PER_RUPEE).padStart(MAX_DECIMALS, '0').replace(/0+$/, '');
  return sign + String(whole) + (frac ? '.' + frac : '');
}

// JSON number for a unit count; the shortest form of the double is the exact decimal above.
export function toRupees(units) {
  return Number(formatUnits(units));
}

export const UNITS_PER_PAISA = UNITS_PER_RUPEE / 100;

// What a ticket costs: split stakes (RED 50 as 18 x 2.7777778) add up to a hair off a whole paisa;
// such a sum is charged as that paisa when it is within one unit per entry of it, else exactly.
export function ticketCharge(total, entries) {
  const paisa = Math.round(total / UNITS_PER_PAISA) * UNITS_PER_PAISA;
  return paisa > 0 && Math.abs(total - paisa) <= entries ? paisa : total;
}

export const MAX_CASH_UNITS = 100_000_000 * UNITS_PER_RUPEE;
const CASH = /^(\d{1,9})(?:\.(\d{1,2}))?$/;

// Money a person hands over (a withdrawal): a plain decimal with at most 2 decimals, no exponent,
// above 0 and at most 100,000,000. Returns { units } or { error } with a text to show.
export function parseCashAmount(value) {
  let text = null;
  if (typeof value === 'number' && Number.isFinite(value)) text = String(value);
  else if (typeof value === 'string') text = value.trim();
  const m = text === null ? null : CASH.exec(text);
  if (!m) return { error: 'Enter the amount as a plain number with at most 2 decimals' };
  const units = Number(m[1]) * UNITS_PER_RUPEE + Number((m[2] ?? '').padEnd(2, '0')) * UNITS_PER_PAISA;
  if (units <= 0) return { error: 'The amount must be above 0' };
  if (units > MAX_CASH_UNITS) return { error: 'The amount may be at most 100000000' };
  return { units };
}

export function isWholeRupees(units) {
  return units % UNITS_PER_RUPEE === 0;
}
