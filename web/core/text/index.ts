export { bilingual, isBilingual, textIn, type Bilingual, type Lang } from './bilingual';
export { botStatusText, quote, roleLabel } from './labels';
export { translate } from './translate';
export { useTranslate } from './use-translate';
