
function init() {
    return new WindowWatch();
}
