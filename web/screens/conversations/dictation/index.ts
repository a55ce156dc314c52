export { cutText, joinDictation, MAX_MESSAGE } from './join';
export { DictationStatus, statusTexts } from './DictationStatus';
export { useDictation, type Dictation } from './use-dictation';
