
export default class PestrelWindowWatch extends Extension {
    enable() {
        this._watch = new WindowWatch(this.metadata['pestrel-programs']);
        this._watch.enable();
    }

    disable() {
        this._watch?.disable();
        this._watch = null;
    }
}
