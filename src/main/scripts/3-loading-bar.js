(function () {
  // placeholder
})();
