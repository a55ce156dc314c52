// The one build-time constant the front end reads, for running its modules under Node.
(globalThis as { __SERVICE_BASE_URL__?: string }).__SERVICE_BASE_URL__ = 'http://127.0.0.1:9';
