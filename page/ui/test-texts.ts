// The shipped English texts in the page's message library, for the interface's tests.
import english from '../../content/locales/en-us.json';
import { messages } from '../content/messages';
import type { MessageTree } from '../content/messages';

messages.install({ 'en-US': english as MessageTree }, 'en-US');
