// Failed attempts per key inside a sliding window; a key at the limit is refused until old failures age out.
export class FailureLimiter {
  constructor({ limit, windowMs }) {
    this.limit = limit;
    this.windowMs = windowMs;
    this.failures = new Map();
  }

  #recent(key) {
    const cutoff = Date.now() - this.windowMs;
    const list = (this.failures.get(key) ?? []).filter((t) => t > cutoff);
    if (list.length) this.failures.set(key, list); else this.failures.delete(key);
    return list;
  }

  blocked(key) {
    return this.#recent(key).length >= this.limit;
  }

  fail(key) {
    const list = this.#recent(key);
    list.push(Date.now());
    this.failures.set(key, list);
  }

  reset(key) {
    this.failures.delete(key);
  }
}
