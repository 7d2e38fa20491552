export function ok(res, data, message = 'OK') {
  const body = { success: true, message };
  if (data !== undefined) body.data = data;
  res.json(body);
}

export function fail(res, status, message) {
  res.status(status).json({ success: false, message });
}
