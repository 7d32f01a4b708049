// Plays the PCM that the program pushes into a custom audio track: chunks of float samples arrive on
// the port and leave, 128 at a time, at the context's rate. An empty queue plays silence; a queue
// longer than half a second loses its oldest sound, so that a stall never turns into lasting delay.
'use strict';

class PcmFeedProcessor extends AudioWorkletProcessor {
    constructor() {
        super();
        this.chunks = [];
        this.offset = 0;
        this.queued = 0;
        this.limit = Math.round(sampleRate / 2);
        this.port.onmessage = (event) => {
            const chunk = event.data;
            this.chunks.push(chunk);
            this.queued += chunk.length;
            while (this.queued - this.offset > this.limit && this.chunks.length > 1) {
                this.queued -= this.chunks.shift().length;
                this.offset = 0;
            }
        };
    }

    process(inputs, outputs) {
        const output = outputs[0][0];
        let written = 0;
        while (written < output.length && this.chunks.length > 0) {
            const chunk = this.chunks[0];
            const count = Math.min(output.length - written, chunk.length - this.offset);
            output.set(chunk.subarray(this.offset, this.offset + count), written);
            written += count;
            this.offset += count;
            if (this.offset === chunk.length) {
                this.chunks.shift();
                this.queued -= chunk.length;
                this.offset = 0;
            }
        }
        output.fill(0, written);
        return true;
    }
}

registerProcessor('quibrel-pcm-feed', PcmFeedProcessor);
