
// The Shell hands over the extension with its metadata, which names the Pestrel programs to answer.
function init(extension) {
    return new WindowWatch(extension.metadata['pestrel-programs']);
}
