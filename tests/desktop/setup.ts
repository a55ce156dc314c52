// Each test file starts its own X server; end it with the file, or it outlives the run.
import { afterAll } from 'vitest';
import { stopDisplay } from './harness';

afterAll(() => stopDisplay());
