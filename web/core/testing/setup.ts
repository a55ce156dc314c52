// Runs before every unit test file: the DOM queries that wait (findBy…, waitFor) wait as long
// as `eventually` does.
import { configure } from '@testing-library/preact';
import { ASYNC_LIMIT_MS } from './eventually';

configure({ asyncUtilTimeout: ASYNC_LIMIT_MS });
