// The application's entry: styles first, then the start sequence into the root element.
import { start } from './core/boot/start';

const root = document.getElementById('root') ?? document.getElementById('app');
if (root) start(root);
