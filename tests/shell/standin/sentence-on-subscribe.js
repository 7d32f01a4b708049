// The service's side of a live session in the stand-in room: a moment after the messaging client has
// subscribed to the session's channel, one final sentence is published on it.
(() => {
    const subscribe = AgoraRTM.RTM.prototype.subscribe;
    AgoraRTM.RTM.prototype.subscribe = async function (channel, options) {
        await subscribe.call(this, channel, options);
        const result = {
            header: { event: 'result-generated' },
            payload: {
                output: {
                    transcription: { text: 'Good evening' },
                    translations: [{
                        text: 'Guten Abend', lang: 'de', sentence_id: 1,
                        begin_time: 0, end_time: 900, sentence_end: true,
                    }],
                },
            },
        };
        setTimeout(() => fakeSdk.emitRtm('message', {
            channelName: channel, messageType: 'STRING', message: JSON.stringify(result),
        }), 200);
    };
})();
