// A stand-in for the vendor's web SDKs with their shape (the globals AgoraRTC, AgoraRTM and
// AIDenoiser), loaded into the real room page by the tests. It records every call in fakeSdk.calls,
// counts the sound samples that reach a custom track, and lets a test emit the SDKs' events.
'use strict';

(function () {
    const fake = {
        calls: [],
        // Samples of sound (not silence) that reached custom tracks so far.
        samples: 0,
        clients: [],
        rtms: [],
        // Set by a test: what join, login or subscribe throw.
        joinError: null,
        loginError: null,
        subscribeError: null,
        record(...call) {
            this.calls.push(call);
        },
        reset() {
            this.calls = [];
            this.samples = 0;
            this.joinError = this.loginError = this.subscribeError = null;
        },
        lastClient() {
            return this.clients[this.clients.length - 1];
        },
        lastRtm() {
            return this.rtms[this.rtms.length - 1];
        },
        // The RTC client's events, as the SDK calls its listeners.
        emitRtc(event, ...args) {
            for (const listener of this.lastClient().listeners[event] || []) listener(...args);
        },
        emitRtm(event, payload) {
            for (const listener of this.lastRtm().listeners[event] || []) listener(payload);
        },
    };
    window.fakeSdk = fake;

    class Track {
        constructor(kind) {
            this.kind = kind;
            this.processorDestination = { kind: 'destination' };
        }
        pipe(processor) {
            fake.record('track.pipe', this.kind);
            return processor;
        }
        async setMuted(muted) { fake.record('track.setMuted', this.kind, muted); }
        async setEnabled(enabled) { fake.record('track.setEnabled', this.kind, enabled); }
        play() { fake.record('track.play', this.kind); }
        stop() { fake.record('track.stop', this.kind); }
        close() { fake.record('track.close', this.kind); }
    }

    // Counts the samples of the track's sound in a context of the program's rate.
    const counterSource = `
        class Counter extends AudioWorkletProcessor {
            process(inputs) {
                const channel = inputs[0][0];
                if (channel) {
                    let count = 0;
                    for (const sample of channel) if (sample !== 0) ++count;
                    if (count > 0) this.port.postMessage(count);
                }
                return true;
            }
        }
        registerProcessor('fake-counter', Counter);`;

    async function countSamples(mediaStreamTrack) {
        const context = new AudioContext({ sampleRate: 16000 });
        const url = URL.createObjectURL(new Blob([counterSource], { type: 'text/javascript' }));
        await context.audioWorklet.addModule(url);
        const source = context.createMediaStreamSource(new MediaStream([mediaStreamTrack]));
        const counter = new AudioWorkletNode(context, 'fake-counter');
        counter.port.onmessage = (event) => { fake.samples += event.data; };
        source.connect(counter);
        counter.connect(context.destination);
        await context.resume();
    }

    class Client {
        constructor(config) {
            this.listeners = {};
            fake.clients.push(this);
            fake.record('createClient', config);
        }
        on(event, listener) {
            (this.listeners[event] = this.listeners[event] || []).push(listener);
        }
        async setClientRole(role) { fake.record('setClientRole', role); }
        async join(appId, channel, token, uid) {
            fake.record('join', appId, channel, token, uid);
            if (fake.joinError) throw fake.joinError;
            return uid === null ? 4711 : uid;
        }
        async publish(tracks) { fake.record('publish', tracks.map((track) => track.kind)); }
        async leave() { fake.record('leave'); }
        async subscribe(user, mediaType) {
            fake.record('subscribe', user.uid, mediaType);
            return new Track('remote');
        }
    }

    window.AgoraRTC = {
        setLogLevel(level) { fake.record('setLogLevel', level); },
        createClient(config) { return new Client(config); },
        async createMicrophoneAudioTrack(config) {
            fake.record('createMicrophoneAudioTrack', config);
            return new Track('microphone');
        },
        createCustomAudioTrack(config) {
            fake.record('createCustomAudioTrack', config.mediaStreamTrack.kind);
            countSamples(config.mediaStreamTrack).catch((error) => fake.record('counterFailed', String(error)));
            return new Track('custom');
        },
        registerExtensions(extensions) { fake.record('registerExtensions', extensions.length); },
    };

    window.AIDenoiser = {
        AIDenoiserExtension: class {
            constructor(options) { fake.record('AIDenoiserExtension', options); }
            checkCompatibility() { return true; }
            createProcessor() {
                return {
                    pipe(next) { return next; },
                    async setLevel(level) { fake.record('denoiser.setLevel', level); },
                    async enable() { fake.record('denoiser.enable'); },
                    async disable() { fake.record('denoiser.disable'); },
                };
            }
        },
    };

    class Rtm {
        constructor(appId, userId) {
            fake.record('RTM', appId, userId);
            this.listeners = {};
            fake.rtms.push(this);
        }
        addEventListener(event, listener) {
            (this.listeners[event] = this.listeners[event] || []).push(listener);
        }
        async login(options) {
            fake.record('login', options);
            if (fake.loginError) throw fake.loginError;
        }
        async subscribe(channel, options) {
            fake.record('subscribe', channel, options === undefined ? null : options);
            if (fake.subscribeError) throw fake.subscribeError;
        }
        async logout() { fake.record('logout'); }
    }
    window.AgoraRTM = { RTM: Rtm };
})();
