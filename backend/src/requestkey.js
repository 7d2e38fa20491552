// The optional "idempotencyKey" of a money-moving request (a ticket, a withdrawal): a text the client
// makes once per request and sends again with any resend of it. Stored unique per user, so a resend
// of a request that was carried out answers as the first did instead of moving money again.
export const MAX_REQUEST_KEY_LENGTH = 100;

// { key } (null when absent) or { error } with a text to show.
export function readRequestKey(body) {
  const value = body?.idempotencyKey;
  if (value === undefined || value === null) return { key: null };
  if (typeof value !== 'string' || value.length === 0 || value.length > MAX_REQUEST_KEY_LENGTH) {
    return { error: `"idempotencyKey" must be a text of 1 to ${MAX_REQUEST_KEY_LENGTH} characters` };
  }
  return { key: value };
}
