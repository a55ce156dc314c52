// The real platform of the dictation controller: the page's speech recognition (only outside
// the desktop shell counts), microphone, recorder and the service's transcription.
import { transcribe } from '../../../core/api/endpoints';
import { isDesktop } from '../../../core/bridge/detect';
import type { DictationPlatform, Recognizer } from './controller';
import { platformCanRecord, startRecording } from './recording';

type RecognizerClass = new () => Recognizer;

function recognizerClass(): RecognizerClass | undefined {
  const w = globalThis as {
    SpeechRecognition?: RecognizerClass;
    webkitSpeechRecognition?: RecognizerClass;
  };
  return w.SpeechRecognition ?? w.webkitSpeechRecognition;
}

export function browserPlatform(): DictationPlatform {
  const Recognition = recognizerClass();
  return {
    desktop: isDesktop(),
    makeRecognizer: Recognition ? () => new Recognition() : undefined,
    canRecord: platformCanRecord(),
    getMicrophone: () => navigator.mediaDevices.getUserMedia({ audio: true, video: false }),
    startRecording,
    transcribe,
    now: () => Date.now(),
  };
}
