// Sends one TSL UMD 5.0 display message with the tsl-umd-v5 package, as a
// label controller would, then exits.
//   node send-tally.js udp|tcp HOST PORT SCREEN INDEX TEXT [RH TEXT_TALLY LH BRIGHTNESS]
const TSL5 = require('tsl-umd-v5');

const [kind, host, port, screen, index, text, rh = '0', textTally = '0', lh = '0', brightness = '3'] =
    process.argv.slice(2);
if (!kind || !host || !port || screen === undefined || index === undefined || text === undefined) {
    console.error('usage: send-tally.js udp|tcp HOST PORT SCREEN INDEX TEXT [RH TEXT LH BRIGHTNESS]');
    process.exit(2);
}
const tally = {
    screen: Number(screen),
    index: Number(index),
    display: {
        rh_tally: Number(rh),
        text_tally: Number(textTally),
        lh_tally: Number(lh),
        brightness: Number(brightness),
        text: text,
    },
};
const umd = new TSL5();
if (kind === 'udp') {
    umd.sendTallyUDP(host, Number(port), tally);
} else {
    umd.sendTallyTCP(host, Number(port), tally);
}
// The library sends asynchronously and keeps no handle to wait on.
setTimeout(() => process.exit(0), 300);
