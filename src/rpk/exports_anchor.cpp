// librpk.so is rpk_core linked whole; the version script picks its exports.
