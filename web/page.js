// Until the page proper lands: the core loads and the page says it is ready.
ZarnCore.load().then(() => {
  document.body.dataset.state = 'ready';
});
