// The room page's side of the bridge: it carries out the program's commands on the vendor's SDKs
// (AgoraRTC, AgoraRTM, AIDenoiser, loaded before this script) and reports their events back over the
// web channel. Every engine and messaging client has the id the program gave it; an engine's commands
// run one after the other, in the order they were sent. Nothing here logs a token or a message.
'use strict';

(function () {
    // The service's numbers for the states and reasons the program reads.
    const connectionStates = { DISCONNECTED: 1, CONNECTING: 2, CONNECTED: 3, RECONNECTING: 4, FAILED: 5 };
    const disconnectReasons = {
        LEAVE: 5, NETWORK_ERROR: 2, SERVER_ERROR: 10, UID_BANNED: 3, IP_BANNED: 3, CHANNEL_BANNED: 3,
    };
    const linkStates = { IDLE: 0, CONNECTING: 1, CONNECTED: 2, DISCONNECTED: 3, SUSPENDED: 4, FAILED: 5 };
    const errorFailed = 1;
    const errorCodes = {
        INVALID_PARAMS: 2, INVALID_OPERATION: 3, NOT_SUPPORTED: 4, OPERATION_ABORTED: 1, NETWORK_TIMEOUT: 10,
        UID_CONFLICT: 17, PERMISSION_DENIED: 1027, NOT_READABLE: 1012, DEVICE_NOT_FOUND: 1012,
    };
    const trackSampleRate = 16000;
    const feedProcessor = 'quibrel-pcm-feed';

    const engines = new Map();
    const clients = new Map();
    let room = null;
    let denoiserExtension = null;

    function errorCode(error) {
        const message = String((error && error.message) || '').toLowerCase();
        if (message.includes('invalid token')) return 110;
        if (message.includes('token expired') || message.includes('dynamic key expired')) return 109;
        if (message.includes('invalid vendor key') || message.includes('can not find appid')) return 101;
        return (error && errorCodes[error.code]) || errorFailed;
    }

    function reportEngine(engine, name, args) {
        if (!engine.ended) {
            room.engineEvent(engine.id, name, args);
        }
    }

    function fail(engine, operation, error) {
        const code = errorCode(error);
        console.error('engine ' + engine.id + ': ' + operation + ' failed with code ' + code);
        reportEngine(engine, 'error', [code]);
    }

    // Engine ------------------------------------------------------------------------------------------

    function newEngine(id, appId) {
        return {
            id, appId, ended: false, queue: Promise.resolve(),
            profile: 1, role: 1, audio: true, localAudio: true, noiseSuppression: null,
            localMuted: false, remoteMuted: false,
            client: null, options: null, microphone: null, denoiser: null, published: [],
            tracks: new Map(), remote: new Map(),
        };
    }

    function roleName(role) {
        return role === 1 ? 'host' : 'audience';
    }

    async function applyNoiseSuppression(engine) {
        const wanted = engine.noiseSuppression;
        if (!engine.microphone || !wanted) return;
        if (!wanted.enabled) {
            if (engine.denoiser) await engine.denoiser.disable();
            return;
        }
        if (!denoiserExtension) {
            const extension = new AIDenoiser.AIDenoiserExtension({ assetsPath: './sdk/assets' });
            if (!extension.checkCompatibility()) {
                // The session goes on with the browser's own noise suppression.
                console.error('the AI noise suppression does not run here');
                return;
            }
            AgoraRTC.registerExtensions([extension]);
            denoiserExtension = extension;
        }
        if (!engine.denoiser) {
            engine.denoiser = denoiserExtension.createProcessor();
            engine.microphone.pipe(engine.denoiser).pipe(engine.microphone.processorDestination);
        }
        await engine.denoiser.setLevel(wanted.level);
        await engine.denoiser.enable();
    }

    async function createCustomTrack(engine, trackId, config) {
        const entry = { id: trackId, pending: [], node: null, context: null, track: null };
        engine.tracks.set(trackId, entry);
        // The program's frames are 16 kHz: a context of that rate plays them as they are.
        const context = new AudioContext({ sampleRate: trackSampleRate });
        entry.context = context;
        await context.audioWorklet.addModule('pcm-feed-worklet.js');
        const node = new AudioWorkletNode(context, feedProcessor, {
            numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1],
        });
        const destination = context.createMediaStreamDestination();
        node.connect(destination);
        await context.resume();
        entry.track = AgoraRTC.createCustomAudioTrack({ mediaStreamTrack: destination.stream.getAudioTracks()[0] });
        if (config && config.enableLocalPlayback) {
            entry.track.play();
        }
        entry.node = node;
        for (const samples of entry.pending) {
            node.port.postMessage(samples, [samples.buffer]);
        }
        entry.pending = [];
    }

    function closeCustomTrack(engine, trackId) {
        const entry = engine.tracks.get(trackId);
        if (!entry) return;
        engine.tracks.delete(trackId);
        if (entry.track) entry.track.close();
        if (entry.node) entry.node.disconnect();
        if (entry.context) entry.context.close();
    }

    async function leave(engine) {
        const client = engine.client;
        engine.client = null;
        engine.published = [];
        engine.remote.clear();
        if (engine.microphone) {
            engine.microphone.close();
            engine.microphone = null;
            engine.denoiser = null;
        }
        if (client) await client.leave();
    }

    async function join(engine, token, channel, uid, options) {
        const client = AgoraRTC.createClient({ mode: engine.profile === 1 ? 'live' : 'rtc', codec: 'vp8' });
        engine.client = client;
        engine.options = options;
        client.on('connection-state-change', (current, previous, reason) => {
            // The service has no disconnecting state: the disconnected state that follows says it.
            if (engine.client !== client || !(current in connectionStates)) return;
            reportEngine(engine, 'connectionState', [connectionStates[current], disconnectReasons[reason] || 0]);
        });
        client.on('user-published', async (user, mediaType) => {
            if (mediaType !== 'audio' || !engine.options.autoSubscribeAudio || engine.client !== client) return;
            try {
                const track = await client.subscribe(user, 'audio');
                engine.remote.set(user.uid, track);
                if (!engine.remoteMuted) track.play();
            } catch (error) {
                fail(engine, 'subscribing to a speaker', error);
            }
        });
        client.on('user-unpublished', (user, mediaType) => {
            if (mediaType === 'audio') engine.remote.delete(user.uid);
        });
        if (engine.profile === 1) {
            await client.setClientRole(roleName(engine.role));
        }
        const joinedUid = await client.join(engine.appId, channel, token, uid === 0 ? null : uid);
        if (engine.client !== client) return;
        reportEngine(engine, 'joined', [channel, Number(joinedUid)]);

        if (engine.profile === 1 && engine.role !== 1) return;
        const tracks = [];
        if (options.publishMicrophoneTrack && engine.audio && engine.localAudio) {
            // The SDK's own microphone track, with the browser's echo cancellation.
            engine.microphone = await AgoraRTC.createMicrophoneAudioTrack({ AEC: true, ANS: true, AGC: true });
            await applyNoiseSuppression(engine);
            tracks.push(engine.microphone);
        }
        if (options.publishCustomAudioTrack) {
            const entry = engine.tracks.get(options.publishCustomAudioTrackId);
            if (!entry || !entry.track) throw { code: 'INVALID_PARAMS', message: 'no such custom track' };
            tracks.push(entry.track);
        }
        for (const track of tracks) {
            if (engine.localMuted) await track.setMuted(true);
        }
        if (tracks.length > 0 && engine.client === client) {
            await client.publish(tracks);
            engine.published = tracks;
        }
    }

    const engineOperations = {
        enableAudio(engine) { engine.audio = true; },
        disableVideo() { /* the room never makes a video track */ },
        setChannelProfile(engine, profile) { engine.profile = profile; },
        async setClientRole(engine, role) {
            engine.role = role;
            if (engine.client && engine.profile === 1) await engine.client.setClientRole(roleName(role));
        },
        async setAINSMode(engine, enabled, mode) {
            engine.noiseSuppression = { enabled, level: mode === 1 ? 'AGGRESSIVE' : 'SOFT' };
            await applyNoiseSuppression(engine);
        },
        async enableLocalAudio(engine, enabled) {
            engine.localAudio = enabled;
            if (engine.microphone) await engine.microphone.setEnabled(enabled);
        },
        createCustomAudioTrack(engine, trackId, trackType, config) {
            return createCustomTrack(engine, trackId, config);
        },
        joinChannel(engine, token, channel, uid, options) {
            return join(engine, token, channel, uid, options);
        },
        async muteLocalAudioStream(engine, muted) {
            engine.localMuted = muted;
            for (const track of engine.published) await track.setMuted(muted);
        },
        muteAllRemoteAudioStreams(engine, muted) {
            engine.remoteMuted = muted;
            for (const track of engine.remote.values()) {
                if (muted) track.stop(); else track.play();
            }
        },
        leaveChannel(engine) { return leave(engine); },
        destroyCustomAudioTrack(engine, trackId) { closeCustomTrack(engine, trackId); },
        async destroy(engine) {
            engine.ended = true;
            engines.delete(engine.id);
            for (const trackId of [...engine.tracks.keys()]) closeCustomTrack(engine, trackId);
            await leave(engine);
        },
    };

    function engineCommand(id, operation, args) {
        if (operation === 'create') {
            engines.set(id, newEngine(id, args[0]));
            return;
        }
        const engine = engines.get(id);
        const run = engineOperations[operation];
        if (!engine || !run) return;
        // One command after the other: a join waits for the track made before it.
        engine.queue = engine.queue.then(() => run(engine, ...args)).catch((error) => fail(engine, operation, error));
    }

    function pushFrame(engineId, trackId, pcm) {
        const engine = engines.get(engineId);
        const entry = engine && engine.tracks.get(trackId);
        if (!entry) return;
        const bytes = Uint8Array.from(atob(pcm), (c) => c.charCodeAt(0));
        const pcm16 = new Int16Array(bytes.buffer, 0, bytes.length >> 1);
        const samples = new Float32Array(pcm16.length);
        for (let i = 0; i < pcm16.length; ++i) samples[i] = pcm16[i] / 32768;
        if (entry.node) {
            entry.node.port.postMessage(samples, [samples.buffer]);
        } else if (entry.pending.length < 50) {
            entry.pending.push(samples);
        }
    }

    // Messaging client --------------------------------------------------------------------------------

    function failure(error) {
        const code = error && (error.errorCode !== undefined ? error.errorCode : error.code);
        return { code: typeof code === 'number' ? code : -1, reason: String((error && (error.reason || error.message)) || 'failed') };
    }

    function createClient(id, appId, userId) {
        const entry = { id, rtm: null, creationError: null };
        clients.set(id, entry);
        try {
            entry.rtm = new AgoraRTM.RTM(appId, userId);
        } catch (error) {
            entry.creationError = error;
            return;
        }
        entry.rtm.addEventListener('linkState', (event) => {
            if (clients.get(id) !== entry) return;
            const state = linkStates[event.currentState];
            if (state !== undefined) room.clientEvent(id, 'linkState', [state]);
        });
        entry.rtm.addEventListener('message', (event) => {
            if (clients.get(id) !== entry) return;
            const text = event.messageType === 'STRING' && typeof event.message === 'string' ? event.message : null;
            room.clientEvent(id, 'message', [event.channelName, text]);
        });
    }

    async function clientRequest(entry, request, operation, run) {
        try {
            if (!entry || !entry.rtm) throw (entry && entry.creationError) || { code: -1, message: 'no client' };
            await run(entry.rtm);
            room.completed(request, {});
        } catch (error) {
            const answer = failure(error);
            console.error('client ' + (entry ? entry.id : '?') + ': ' + operation + ' failed with code ' + answer.code);
            room.completed(request, answer);
        }
    }

    function clientCommand(id, operation, args) {
        const entry = clients.get(id);
        switch (operation) {
        case 'create':
            createClient(id, args[0], args[1]);
            break;
        case 'login':
            clientRequest(entry, args[0], operation, (rtm) => rtm.login({ token: args[1] }));
            break;
        case 'subscribe':
            clientRequest(entry, args[0], operation, (rtm) => rtm.subscribe(args[1]));
            break;
        case 'logout':
            if (entry && entry.rtm) entry.rtm.logout().catch(() => {});
            break;
        case 'destroy':
            // A client ended without a logout leaves no session behind.
            clients.delete(id);
            if (entry && entry.rtm) entry.rtm.logout().catch(() => {});
            break;
        }
    }

    // Start -------------------------------------------------------------------------------------------

    // Without the SDKs (they failed to load) the channel still opens: every command then fails and
    // says so, instead of waiting for ever.
    if (typeof AgoraRTC !== 'undefined' && typeof AgoraRTC.setLogLevel === 'function') {
        AgoraRTC.setLogLevel(3);
    }
    new QWebChannel(qt.webChannelTransport, (channel) => {
        room = channel.objects.room;
        room.command.connect((target, id, operation, args) => {
            if (target === 'engine') engineCommand(id, operation, args);
            else if (target === 'client') clientCommand(id, operation, args);
        });
        room.frame.connect(pushFrame);
        room.ready();
    });
})();
